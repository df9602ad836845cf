#include "platform/program_folders.hpp"

#include "platform/environment.hpp"
#include "platform/process_info.hpp"

namespace halvicor::platform {

std::filesystem::path fixed_program_files_folder() { return "/opt"; }

// HALVICOR_EXECUTABLE_DIR stands in for the executable's folder so that tests
// decide what lies beside "the program"; set but empty, the folder is unknown.
std::optional<std::filesystem::path> executable_folder() {
  if (auto overridden = environment_path("HALVICOR_EXECUTABLE_DIR")) {
    if (overridden->empty()) return std::nullopt;
    return overridden;
  }
  auto executable = current_executable_path();
  if (executable.empty()) return std::nullopt;
  return executable.parent_path();
}

}  // namespace halvicor::platform
