#pragma once

#include <filesystem>
#include <optional>

namespace halvicor::platform {

// The system's folder for installed programs when no variable names one.
std::filesystem::path fixed_program_files_folder();

// The folder of the running program's executable; none when the system cannot tell.
std::optional<std::filesystem::path> executable_folder();

}  // namespace halvicor::platform
