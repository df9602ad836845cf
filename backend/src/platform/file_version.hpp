#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace halvicor::platform {

// The file-version words of a file's fixed file-info record (signature 0xFEEF04BD).
struct FileVersion {
  std::uint32_t most_significant = 0;   // major << 16 | minor
  std::uint32_t least_significant = 0;  // build << 16 | revision
};

// None when the file cannot be read or carries no such record.
std::optional<FileVersion> read_file_version(const std::filesystem::path& path);

}  // namespace halvicor::platform
