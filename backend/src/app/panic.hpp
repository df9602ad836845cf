#pragma once

#include <exception>
#include <functional>
#include <source_location>
#include <stdexcept>
#include <string>
#include <string_view>

namespace halvicor {

// What a fatal failure reports: where it happened and, when it carries one, its message.
struct PanicInfo {
  std::string file;
  unsigned line = 0;
  unsigned column = 0;
  std::string message;

  // "panicked at {file}:{line}:{column}:"
  [[nodiscard]] std::string heading() const;
  // The heading, then a line break and the message with its control
  // characters escaped (it may quote text from outside).
  [[nodiscard]] std::string description() const;
};

using PanicHook = std::function<void(const PanicInfo&)>;

// A failure that the program treats as fatal for the task or thread that meets it.
class PanicError : public std::runtime_error {
 public:
  PanicError(const std::string& message, std::source_location where) : std::runtime_error(message), where_(where) {}
  [[nodiscard]] const std::source_location& where() const noexcept { return where_; }

 private:
  std::source_location where_;
};

[[noreturn]] void panic(const std::string& message, std::source_location where = std::source_location::current());

// The process-wide hook chain: the default hook reports on standard error.
PanicHook take_panic_hook();
void set_panic_hook(PanicHook hook);

// Reports a failure through the installed hook. Never throws.
void report_panic(const PanicInfo& info) noexcept;

// Turns an exception caught at a task or thread boundary into the report it deserves.
PanicInfo panic_info_from(std::exception_ptr error, std::source_location boundary);

// Installs a terminate handler that reports through the hook and then calls the
// handler that was installed before it.
void install_terminate_reporting();

}  // namespace halvicor
