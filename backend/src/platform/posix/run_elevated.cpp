/*
 * Runs the program as a child with all three standard streams on the null device, then blocks
 * until it ends. A start refused for its format is tried once more through the shell.
 */
#include "platform/run_elevated.hpp"

#include <cerrno>

#include "platform/child_process.hpp"
#include "platform/system_error_text.hpp"

namespace halvicor::platform {
namespace {

constexpr const char* kShell = "/bin/sh";

Result<ChildProcess> start_quietly(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
  return ChildProcess::start(program, arguments,
                             {ChildStream::null_device, ChildStream::null_device, ChildStream::null_device});
}

}  // namespace

std::int32_t run_elevated(const std::filesystem::path& program, const std::vector<std::string>& arguments, bool) {
  auto child = start_quietly(program, arguments);
  // The failure is told apart by its text. The shell gets the program's path first, then the
  // arguments: "/bin/sh program a b".
  if (!child.ok() && child.error() == system_error_text(ENOEXEC)) {
    std::vector<std::string> script_arguments{program.string()};
    script_arguments.insert(script_arguments.end(), arguments.begin(), arguments.end());
    child = start_quietly(kShell, script_arguments);
  }
  if (!child.ok()) return -1;
  auto exit_code = child.value().wait();
  if (!exit_code.ok()) return -1;
  return static_cast<std::int32_t>(exit_code.value());
}

}  // namespace halvicor::platform
