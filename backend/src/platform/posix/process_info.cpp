/*
 * Asks the kernel for the process id and, through the /proc/self/exe link, for the executable's
 * path.
 */
#include "platform/process_info.hpp"

#include <unistd.h>

#include <csignal>
#include <system_error>

namespace halvicor::platform {

std::uint32_t current_process_id() noexcept { return static_cast<std::uint32_t>(::getpid()); }

std::filesystem::path current_executable_path() {
  std::error_code ec;
  auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path{} : path;
}

// With SIGPIPE ignored, writing to a closed pipe fails with EPIPE instead.
void prepare_process() noexcept { std::signal(SIGPIPE, SIG_IGN); }

}  // namespace halvicor::platform
