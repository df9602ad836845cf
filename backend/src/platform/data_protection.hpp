#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace halvicor::platform {

// Texts protected for the signed-in user carry this prefix, so that a stored
// value tells by itself whether it is protected or plain.
inline constexpr std::string_view kProtectedPrefix = "protected:v1:";

// Encrypts `plain` so that only the same user on the same machine can read it
// back; the result starts with kProtectedPrefix. `user_folder` is the user's
// data folder, where a platform without a system facility keeps its key.
Result<std::string> protect_text(const std::filesystem::path& user_folder, std::string_view plain);

// The inverse; fails for a text without the prefix or one that does not open.
Result<std::string> unprotect_text(const std::filesystem::path& user_folder, std::string_view protected_text);

}  // namespace halvicor::platform
