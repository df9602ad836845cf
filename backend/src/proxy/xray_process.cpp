/*
 * Starts a core, feeds it its configuration and makes sure that it is stopped when its holder lets
 * go. The output readers begin before the configuration is sent, and the input is closed after it.
 * Stopping goes through one path, whether asked for directly or caused by release: terminate,
 * wait, then collect the last output. Where the end of the core cannot be confirmed, the readers
 * are detached, because joining them could block for ever.
 */
#include "proxy/xray_process.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "log/core_log.hpp"
#include "platform/path_text.hpp"
#include "proxy/xray_output.hpp"

namespace halvicor::proxy {
namespace {

constexpr std::uint32_t kTerminatedExitCode = 1;

}  // namespace

XrayProcess::XrayProcess(platform::ChildProcess child, std::filesystem::path exe_path,
                         std::shared_ptr<RecentLines> recent_lines, std::uint16_t api_port, OutputReaders readers)
    : child_(std::move(child)),
      exe_path_(std::move(exe_path)),
      recent_lines_(std::move(recent_lines)),
      api_port_(api_port),
      readers_(std::move(readers)) {}

XrayProcess& XrayProcess::operator=(XrayProcess&& other) noexcept {
  if (this != &other) {
    // This must come before the moves, since stopping the old core needs its own child handle and
    // readers.
    release();
    child_ = std::move(other.child_);
    exe_path_ = std::move(other.exe_path_);
    recent_lines_ = std::move(other.recent_lines_);
    api_port_ = other.api_port_;
    readers_ = std::move(other.readers_);
  }
  return *this;
}

XrayProcess::~XrayProcess() { release(); }

bool XrayProcess::running() {
  auto exited = child_.has_exited();
  // A failed query counts as not running here, while release treats it separately.
  return exited.ok() && !exited.value();
}

void XrayProcess::release() noexcept {
  // A core that has ended, or whose state cannot be asked, is left alone; the
  // readers of one that has ended are waited for as they are released.
  if (!child_.valid()) return;
  auto exited = child_.has_exited();
  if (!exited.ok()) {
    // Otherwise the destructor of the readers would join threads whose core may still be writing.
    readers_.detach();
  } else if (!exited.value()) {
    stop_xray(*this);
  }
}

Result<XrayProcess> spawn_xray(std::filesystem::path exe_path, std::string_view config_text, std::uint16_t api_port) {
  auto started = platform::ChildProcess::start(exe_path, {"run", "-c", "stdin:"});
  if (!started.ok()) {
    return Result<XrayProcess>::failure(
        fmt::format("could not start xray at {}: {}", platform::path_text(exe_path), started.error()));
  }
  auto ring = std::make_shared<RecentLines>();
  auto& child = started.value();
  // Takes both output pipes out of the child before the child itself is moved into the process
  // below.
  OutputReaders readers(std::move(child.output), std::move(child.error), ring);
  // From here on the process owns the core, so leaving the function early cannot leave it without
  // a holder.
  XrayProcess process(std::move(child), std::move(exe_path), ring, api_port, std::move(readers));

  auto sent = process.child().input.write_all(config_text);
  if (!sent.ok()) {
    // The core is stopped before the failure is returned, so the reason for the stop reaches the
    // caller and no core stays behind.
    stop_xray(process);
    return Result<XrayProcess>::failure(fmt::format("could not send the config to xray: {}", sent.error()));
  }
  // Closing the pipe gives the core the end of its input, which marks the configuration as
  // complete.
  process.child().input.close();
  return process;
}

void stop_xray(XrayProcess& process) noexcept {
  auto& child = process.child();
  // A failed kill is only logged: the core may have ended by itself, and the wait below still has
  // to collect it.
  if (auto killed = child.terminate(kTerminatedExitCode); !killed.ok()) {
    append_core_log(fmt::format("xray: kill failed: {}", killed.error()));
  }
  child.input.close();
  auto status = child.wait();
  if (!status.ok()) {
    // The core may still run and write: its readers cannot be waited for.
    process.readers().detach();
    append_core_log(fmt::format("xray: wait failed: {}", status.error()));
    return;
  }
  // The join follows the wait, so the core's last lines are logged before the "stopped" line.
  process.readers().join();
  append_core_log(fmt::format("xray: stopped ({})", describe_exit_code(status.value())));
}

// A plain substring search after lowering ASCII letters, so "Failed to start" matches, and so does
// "0 errors".
bool is_error_line(std::string_view line) {
  std::string lowered(line);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return lowered.find("failed") != std::string::npos || lowered.find("error") != std::string::npos ||
         lowered.find("panic") != std::string::npos;
}

std::string describe_exit_code(std::uint32_t code) {
  // Windows reports crashes as codes with the top bit set, which are known by their hexadecimal
  // form: 0xc0000005 instead of 3221225477.
  if ((code & 0x8000'0000U) != 0) return fmt::format("exit code: {:#x}", code);
  return fmt::format("exit code: {}", code);
}

}  // namespace halvicor::proxy
