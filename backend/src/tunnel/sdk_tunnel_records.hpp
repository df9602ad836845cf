#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "tunnel/sdk_abi.hpp"
#include "tunnel/sdk_library.hpp"
#include "tunnel_config/wg_config.hpp"

namespace halvicor::tunnel {

// Every string handed to create_tunnel_ex and the three records that point into
// them. The strings live exactly as long as this object and are wiped when it
// goes, since they hold the tunnel's keys.
class SdkTunnelRecords {
 public:
  // Checks the required values, then converts in the SDK's order; the first
  // text holding a zero byte fails with "nul byte found in provided data at position: {}".
  static Result<SdkTunnelRecords> build(std::string_view name, const InterfaceConfig& iface, const PeerConfig& peer,
                                        const std::optional<SdkExtraSettings>& extra,
                                        const std::optional<AmneziaConfig>& amnezia);

  SdkTunnelRecords(SdkTunnelRecords&&) noexcept = default;
  SdkTunnelRecords& operator=(SdkTunnelRecords&&) = delete;
  SdkTunnelRecords(const SdkTunnelRecords&) = delete;
  SdkTunnelRecords& operator=(const SdkTunnelRecords&) = delete;
  ~SdkTunnelRecords();

  [[nodiscard]] const char16_t* name() const noexcept { return name_; }
  [[nodiscard]] const sdk_abi::SdkInterface& interface_record() const noexcept { return interface_; }
  [[nodiscard]] const sdk_abi::SdkPeer& peer_record() const noexcept { return peer_; }
  [[nodiscard]] const sdk_abi::SdkExtra& extra_record() const noexcept { return extra_; }

 private:
  SdkTunnelRecords() = default;

  // Each inner buffer keeps its address when the outer list grows or moves.
  std::vector<std::vector<char>> narrow_;
  std::vector<std::vector<char16_t>> wide_;
  const char16_t* name_ = nullptr;
  sdk_abi::SdkInterface interface_{};
  sdk_abi::SdkPeer peer_{};
  sdk_abi::SdkExtra extra_{};
};

// A text as a UTF-8 C string: none for an absent or empty text.
Result<std::optional<std::vector<char>>> optional_c_string(const std::optional<std::string>& text);

// A text as Rust's Debug would print it: quoted, with quotes, backslashes and
// control characters escaped.
std::string debug_quoted(std::string_view text);

// None, or Some("...") quoted as above.
std::string debug_optional(const std::optional<std::string>& text);

}  // namespace halvicor::tunnel
