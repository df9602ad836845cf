#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace halvicor::platform {

// Replaces the file at `path` with `content` so that a crash leaves either the
// old file or the new one, never a mix: a fresh file beside it, flushed to
// disk, then renamed over the old one.
Result<Unit> write_file_atomically(const std::filesystem::path& path, std::string_view content);

}  // namespace halvicor::platform
