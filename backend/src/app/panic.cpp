/*
 * Turns fatal failures into a report passed to one replaceable process-wide hook. panic throws a
 * PanicError that carries its call site; code at a boundary catches it, has panic_info_from make
 * it a PanicInfo and hands that to report_panic. Exceptions that reach std::terminate take the
 * same path through terminate_with_report.
 */
#include "app/panic.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <mutex>
#include <thread>

#include "base/outside_text.hpp"

namespace halvicor {
namespace {

void default_hook(const PanicInfo& info) {
  auto text =
      fmt::format("thread '{}' {}\n", std::hash<std::thread::id>{}(std::this_thread::get_id()), info.description());
  std::fputs(text.c_str(), stderr);
  std::fflush(stderr);
}

std::mutex& hook_mutex() {
  static std::mutex m;
  return m;
}

PanicHook& installed_hook() {
  static PanicHook hook = default_hook;
  return hook;
}

std::terminate_handler& previous_terminate() {
  static std::terminate_handler handler = nullptr;
  return handler;
}

void terminate_with_report() {
  auto error = std::current_exception();
  // Terminate can also come without an exception, as when a joinable std::thread is destroyed.
  if (error) {
    report_panic(panic_info_from(error, std::source_location::current()));
  } else {
    report_panic(PanicInfo{"<unknown>", 0, 0, "terminate called without an active exception"});
  }
  if (auto previous = previous_terminate(); previous != nullptr) previous();
  std::abort();
}

}  // namespace

std::string PanicInfo::heading() const { return fmt::format("panicked at {}:{}:{}:", file, line, column); }

std::string PanicInfo::description() const {
  auto text = heading();
  if (!message.empty()) {
    text += '\n';
    text += escape_control_characters(message);
  }
  return text;
}

void panic(const std::string& message, std::source_location where) { throw PanicError(message, where); }

PanicHook take_panic_hook() {
  std::lock_guard lock(hook_mutex());
  auto hook = std::move(installed_hook());
  // A moved-from std::function has an unspecified state, so the default goes back in under the
  // same lock.
  installed_hook() = default_hook;
  return hook;
}

void set_panic_hook(PanicHook hook) {
  std::lock_guard lock(hook_mutex());
  installed_hook() = std::move(hook);
}

void report_panic(const PanicInfo& info) noexcept {
  try {
    PanicHook hook;
    {
      std::lock_guard lock(hook_mutex());
      // Copied under the lock but called after its release, so a hook may itself take or set the
      // hook without deadlock.
      hook = installed_hook();
    }
    if (hook) hook(info);
  } catch (...) {
    // A failing hook must not turn one failure into two.
  }
}

PanicInfo panic_info_from(std::exception_ptr error, std::source_location boundary) {
  PanicInfo info{
      boundary.file_name(), static_cast<unsigned>(boundary.line()), static_cast<unsigned>(boundary.column()), {}};
  try {
    // Rethrowing brings back the type; error must not be null. PanicError is caught before its
    // base std::exception, where its own location would be lost.
    std::rethrow_exception(std::move(error));
  } catch (const PanicError& e) {
    info.file = e.where().file_name();
    info.line = static_cast<unsigned>(e.where().line());
    info.column = static_cast<unsigned>(e.where().column());
    info.message = e.what();
  } catch (const std::exception& e) {
    info.message = e.what();
  } catch (...) {
    info.message = "unknown exception";
  }
  return info;
}

void install_terminate_reporting() {
  auto previous = std::set_terminate(terminate_with_report);
  // A second call gets this handler back from set_terminate; storing it would make
  // terminate_with_report call itself without end.
  if (previous != terminate_with_report) previous_terminate() = previous;
}

}  // namespace halvicor
