#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "platform/child_process.hpp"
#include "proxy/recent_lines.hpp"
#include "proxy/xray_output.hpp"

namespace halvicor::proxy {

// One running Xray core. It has exactly one holder; releasing it stops a core
// that still runs, so no core outlives its holder.
class XrayProcess {
 public:
  XrayProcess(platform::ChildProcess child, std::filesystem::path exe_path, std::shared_ptr<RecentLines> recent_lines,
              std::uint16_t api_port, OutputReaders readers = {});
  XrayProcess(const XrayProcess&) = delete;
  XrayProcess& operator=(const XrayProcess&) = delete;
  XrayProcess(XrayProcess&& other) noexcept = default;
  // Stops the core held so far, like releasing it, before taking the other.
  XrayProcess& operator=(XrayProcess&& other) noexcept;
  ~XrayProcess();

  [[nodiscard]] platform::ChildProcess& child() noexcept { return child_; }
  [[nodiscard]] const std::filesystem::path& exe_path() const noexcept { return exe_path_; }
  [[nodiscard]] const std::shared_ptr<RecentLines>& recent_lines() const noexcept { return recent_lines_; }
  [[nodiscard]] std::uint16_t api_port() const noexcept { return api_port_; }
  // False once the core has ended, or when its state cannot be asked.
  [[nodiscard]] bool running();
  [[nodiscard]] OutputReaders& readers() noexcept { return readers_; }

 private:
  void release() noexcept;

  platform::ChildProcess child_;
  std::filesystem::path exe_path_;
  std::shared_ptr<RecentLines> recent_lines_;
  std::uint16_t api_port_ = 0;
  OutputReaders readers_;
};

// The core's executable: beside the program, else (for development) the first
// file named "xray..." in the build-time binaries folder.
Result<std::filesystem::path> locate_xray();

// locate_xray with the program's own path and the fallback folder given.
Result<std::filesystem::path> locate_xray_in(const std::filesystem::path& program_path,
                                             const std::filesystem::path& fallback_folder);

// Starts a core with `config_text` on its standard input. Its output is logged
// and kept in the ring from before the configuration is written, so a core that
// prints first cannot hold up the start.
Result<XrayProcess> spawn_xray(std::filesystem::path exe_path, std::string_view config_text, std::uint16_t api_port);

// Terminates the core, waits for it and for the last of its output, and logs
// the outcome, so nothing of the core reaches the log afterwards. Never fails.
void stop_xray(XrayProcess& process) noexcept;

// Whether a line of core output reads like an error.
bool is_error_line(std::string_view line);

// "exit code: {}" in decimal, or in hexadecimal behind 0x when bit 31 is set.
std::string describe_exit_code(std::uint32_t code);

}  // namespace halvicor::proxy
