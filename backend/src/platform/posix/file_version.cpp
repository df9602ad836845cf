#include "platform/file_version.hpp"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

namespace halvicor::platform {
namespace {

// The record as it lies in the file, little-endian: signature, structure
// version, then the two file-version words.
constexpr std::array<unsigned char, 4> kSignature{0xBD, 0x04, 0xEF, 0xFE};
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
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<unsigned char> content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  auto found = std::search(content.begin(), content.end(), kSignature.begin(), kSignature.end());
  if (found == content.end()) return std::nullopt;
  auto offset = static_cast<std::size_t>(found - content.begin());
  if (content.size() - offset < kRecordBytesRead) return std::nullopt;
  const unsigned char* record = content.data() + offset;
  return FileVersion{little_endian_word(record + 8), little_endian_word(record + 12)};
}

}  // namespace halvicor::platform
