#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace halvicor::tunnel {

struct InterfaceConfig {
  std::string private_key;
  std::string address;  // as written: possibly several entries with prefix lengths
  std::optional<std::string> dns;
  std::optional<std::string> mtu;
  std::optional<std::string> listen_port;
};

struct PeerConfig {
  std::string public_key;
  std::string allowed_ips;
  std::string endpoint;
  std::optional<std::string> preshared_key;
  std::optional<std::uint32_t> persistent_keepalive;
};

// The SDK's fifteen junk slots in its order; this program fills only the first four.
struct AmneziaConfig {
  static constexpr std::size_t kSlotCount = 15;
  static constexpr std::size_t kJc = 0;
  static constexpr std::size_t kJmin = 1;
  static constexpr std::size_t kJmax = 2;
  static constexpr std::size_t kJd = 3;

  std::array<std::optional<std::string>, kSlotCount> slots;

  [[nodiscard]] bool empty() const noexcept {
    for (const auto& slot : slots) {
      if (slot) return false;
    }
    return true;
  }
};

// Split-tunnelling lists written in the text, each already normalised.
struct ExtraConfig {
  std::optional<std::string> allowed_apps;
  std::optional<std::string> disallowed_apps;
  std::optional<std::string> disallowed_ips;
};

struct TunnelConfig {
  InterfaceConfig interface;
  PeerConfig peer;
  AmneziaConfig amnezia;
  ExtraConfig extra;
};

// One pass over the INI-like text. Values are handed on as written; only a
// missing (or empty) required value fails.
Result<TunnelConfig> parse_wg_config(std::string_view text);

// The pieces between commas, as written.
std::vector<std::string_view> split_at_commas(std::string_view text);

// Entries trimmed, empty ones dropped, joined with ","; none when nothing remains.
std::optional<std::string> join_trimmed(const std::vector<std::string_view>& entries);

// Comma-separated entries trimmed, empty ones dropped, joined with ","; none when nothing remains.
std::optional<std::string> normalize_list_value(std::string_view text);

}  // namespace halvicor::tunnel
