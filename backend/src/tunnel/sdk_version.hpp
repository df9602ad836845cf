#pragma once

#include <cstdint>
#include <filesystem>
#include <future>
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

// The version text of `file`, read on a thread of its own from now on: the
// caller, holding the state's lock or on the window's thread, does not wait
// for the file, and whoever asks for the text waits only for what is left.
std::shared_future<std::string> read_version_in_background(const std::filesystem::path& file);

}  // namespace halvicor::tunnel
