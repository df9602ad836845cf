#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_version.hpp"

namespace halvicor::tunnel {

inline constexpr std::string_view kRequiredSdkVersion = "2.4.22.1";

// Parts split at every "."; each trimmed and read as an unsigned 32-bit
// decimal (leading "+" allowed); anything else counts as 0.
std::vector<std::uint32_t> parse_version(std::string_view text);

// True when the text is blank or, compared part by part (missing parts count
// as 0), below the required version.
bool sdk_version_outdated(std::string_view installed);

// "{major}.{minor}.{build}.{revision}", or empty without a version.
std::string file_version_text(const std::optional<platform::FileVersion>& version);

}  // namespace halvicor::tunnel
