/*
 * Gives the fixed Program Files path and the folder that holds the running executable, or none
 * when the executable's path is empty.
 */
#include "platform/program_folders.hpp"

#include "platform/process_info.hpp"

namespace halvicor::platform {

std::filesystem::path fixed_program_files_folder() { return L"C:\\Program Files"; }

std::optional<std::filesystem::path> executable_folder() {
  auto executable = current_executable_path();
  if (executable.empty()) return std::nullopt;
  return executable.parent_path();
}

}  // namespace halvicor::platform
