#pragma once

#include <concepts>
#include <limits>
#include <optional>
#include <string_view>

namespace halvicor {

// Digits only, one leading '+' allowed, within the range of T; nothing else reads.
template <std::unsigned_integral T>
constexpr std::optional<T> parse_unsigned_decimal(std::string_view text) noexcept {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  T value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<T>(c - '0');
    if (value > (std::numeric_limits<T>::max() - digit) / 10) return std::nullopt;
    value = static_cast<T>(value * 10 + digit);
  }
  return value;
}

}  // namespace halvicor
