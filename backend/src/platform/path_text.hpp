#pragma once

#include <filesystem>
#include <string>

namespace halvicor::platform {

// A path as UTF-8 text for a reply or a log line. Bytes the system's encoding
// does not map validly are left for the JSON writer to replace with U+FFFD.
std::string path_text(const std::filesystem::path& path);

}  // namespace halvicor::platform
