/*
 * Reads a whole string as a decimal number of 32 bits, giving nothing when it is empty, holds
 * another character or runs too high.
 */
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace halvicor::tunnel {

// Digits only, one leading '+' allowed, at most 4294967295; nothing else reads.
inline std::optional<std::uint32_t> parse_unsigned32(std::string_view text) noexcept {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // Tested after each digit, so value stays small enough that the next multiplication cannot
    // wrap, however long the text.
    if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

}  // namespace halvicor::tunnel
