#pragma once

#include <filesystem>

namespace halvicor::platform {

// The temporary folder the system names for the user running the program.
std::filesystem::path temp_directory();

}  // namespace halvicor::platform
