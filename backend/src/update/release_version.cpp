/*
 * Parses three-part release numbers strictly and compares them as numbers, treating an unreadable
 * version on either side as not newer.
 */
#include "update/release_version.hpp"

#include <array>

#include "base/unsigned_decimal.hpp"

namespace halvicor::update {
namespace {

// The shared reader takes a leading '+'; a release number has none, and no leading zero.
std::optional<std::uint32_t> read_part(std::string_view part) {
  if (part.empty() || part.front() == '+' || (part.size() > 1 && part.front() == '0')) return std::nullopt;
  return parse_unsigned_decimal<std::uint32_t>(part);
}

}  // namespace

std::optional<ReleaseVersion> parse_release_version(std::string_view text) {
  std::array<std::uint32_t, 3> parts{};
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    const auto dot = text.find('.');
    if (last != (dot == std::string_view::npos)) return std::nullopt;
    auto part = read_part(text.substr(0, dot));
    if (!part) return std::nullopt;
    parts[i] = *part;
    if (!last) text.remove_prefix(dot + 1);
  }
  return ReleaseVersion{parts[0], parts[1], parts[2]};
}

bool is_newer_release(std::string_view offered, std::string_view running) {
  auto candidate = parse_release_version(offered);
  auto current = parse_release_version(running);
  // Compares major, then minor, then patch, so 1.10.0 is newer than 1.9.9 although it sorts lower
  // as text.
  return candidate && current && *candidate > *current;
}

}  // namespace halvicor::update
