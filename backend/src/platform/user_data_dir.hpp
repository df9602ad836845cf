#pragma once

#include <filesystem>
#include <string_view>

namespace halvicor::platform {

// The per-user folder where the desktop shell keeps its store files, named by
// the application's identifier (created when missing, private to the user).
std::filesystem::path user_data_directory(std::string_view identifier);

}  // namespace halvicor::platform
