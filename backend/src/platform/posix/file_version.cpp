#include "platform/file_version.hpp"

#include <array>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

namespace halvicor::platform {
namespace {

// The record as it lies in the file, little-endian: signature, structure
// version, then the two file-version words.
constexpr std::string_view kSignature("\xBD\x04\xEF\xFE", 4);
constexpr std::size_t kRecordBytesRead = 16;

std::uint32_t little_endian_word(const unsigned char* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

}  // namespace

// Linux has no version resources: the first record found anywhere in the file stands in for one.
std::optional<FileVersion> read_file_version(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // One read of the whole file: a library is a few megabytes, and the record may lie anywhere.
  std::string content(size, '\0');
  in.read(content.data(), static_cast<std::streamsize>(size));
  if (in.bad()) return std::nullopt;
  content.resize(static_cast<std::size_t>(in.gcount()));
  const auto offset = std::string_view(content).find(kSignature);
  if (offset == std::string_view::npos || content.size() - offset < kRecordBytesRead) return std::nullopt;
  const auto* record = reinterpret_cast<const unsigned char*>(content.data() + offset);
  return FileVersion{little_endian_word(record + 8), little_endian_word(record + 12)};
}

}  // namespace halvicor::platform
