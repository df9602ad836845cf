#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string_view>

namespace halvicor::update {

// A program version as releases are numbered: "major.minor.patch", each part
// a decimal number without a sign or leading zeros.
struct ReleaseVersion {
  std::uint32_t major = 0;
  std::uint32_t minor = 0;
  std::uint32_t patch = 0;
  friend auto operator<=>(const ReleaseVersion&, const ReleaseVersion&) = default;
};

// None for anything else, so that an odd version is never taken for a newer one.
std::optional<ReleaseVersion> parse_release_version(std::string_view text);

// Whether `offered` may replace `running`: only a strictly higher version,
// so the same release is not offered for ever and an older signed package
// cannot bring back what a later release fixed. False when either does not read.
bool is_newer_release(std::string_view offered, std::string_view running);

}  // namespace halvicor::update
