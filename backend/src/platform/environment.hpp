#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace halvicor::platform {

// The variable's value as a path; none when it is unset or not valid Unicode.
// The value is taken as it is, not trimmed.
std::optional<std::filesystem::path> environment_path(std::string_view name);

}  // namespace halvicor::platform
