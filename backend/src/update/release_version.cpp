#include "update/release_version.hpp"

#include <charconv>

namespace halvicor::update {
namespace {

// One part from the front of `text`, which it leaves at what follows.
std::optional<std::uint32_t> take_part(std::string_view& text) {
  std::size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  if (digits == 0 || (digits > 1 && text[0] == '0')) return std::nullopt;
  std::uint32_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + digits, value);
  if (error != std::errc()) return std::nullopt;
  text.remove_prefix(digits);
  return value;
}

}  // namespace

std::optional<ReleaseVersion> parse_release_version(std::string_view text) {
  auto major = take_part(text);
  if (!major || !text.starts_with('.')) return std::nullopt;
  text.remove_prefix(1);
  auto minor = take_part(text);
  if (!minor || !text.starts_with('.')) return std::nullopt;
  text.remove_prefix(1);
  auto patch = take_part(text);
  if (!patch || !text.empty()) return std::nullopt;
  return ReleaseVersion{*major, *minor, *patch};
}

bool is_newer_release(std::string_view offered, std::string_view running) {
  auto candidate = parse_release_version(offered);
  auto current = parse_release_version(running);
  return candidate && current && *candidate > *current;
}

}  // namespace halvicor::update
