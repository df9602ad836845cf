/*
 * Reads a file's version as text on another thread and compares dotted versions number by number
 * with the required one.
 */
#include "tunnel/sdk_version.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "base/unsigned_decimal.hpp"
#include "base/utf8_text.hpp"

namespace halvicor::tunnel {

std::vector<std::uint32_t> parse_version(std::string_view text) {
  std::vector<std::uint32_t> parts;
  while (true) {
    auto dot = text.find('.');
    // An empty part is kept as 0, so "2..1" gives 2, 0, 1 and an empty text gives a single 0.
    parts.push_back(parse_unsigned_decimal<std::uint32_t>(trim_unicode(text.substr(0, dot))).value_or(0));
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  return parts;
}

bool sdk_version_outdated(std::string_view installed) {
  if (trim_unicode(installed).empty()) return true;
  const auto have = parse_version(installed);
  const auto need = parse_version(kRequiredSdkVersion);
  // The first differing part decides: "2.4.9" is outdated because 9 is below 22, though as text it
  // would sort higher.
  for (std::size_t i = 0; i < std::max(have.size(), need.size()); ++i) {
    const std::uint32_t a = i < have.size() ? have[i] : 0;
    const std::uint32_t b = i < need.size() ? need[i] : 0;
    if (a != b) return a < b;
  }
  return false;
}

std::string file_version_text(const std::optional<platform::FileVersion>& version) {
  if (!version) return {};
  return fmt::format("{}.{}.{}.{}", version->most_significant >> 16, version->most_significant & 0xFFFF,
                     version->least_significant >> 16, version->least_significant & 0xFFFF);
}

std::shared_future<std::string> read_version_in_background(const std::filesystem::path& file) {
  // The path is captured by copy because the thread may outlive the caller's reference.
  return std::async(std::launch::async, [file] { return file_version_text(platform::read_file_version(file)); });
}

}  // namespace halvicor::tunnel
