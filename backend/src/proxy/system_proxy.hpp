#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace halvicor::proxy {

// The user's system proxy values from before the proxy engine wrote its own;
// an absent value could not be read (as a rule: it did not exist) and is
// deleted on restore.
struct ProxySnapshot {
  std::optional<std::string> proxy_server;
  std::optional<std::string> proxy_override;
  std::optional<std::uint32_t> proxy_enable;

  bool operator==(const ProxySnapshot&) const = default;
};

inline constexpr std::string_view kProxyBypassList = "localhost;127.*;10.*;172.16.*;192.168.*;<local>";

// Points the system proxy at `address` and answers the values it replaced.
Result<ProxySnapshot> set_system_proxy(std::string_view address);

// Writes the snapshot back, deleting what was absent, and announces the change.
Result<Unit> restore_system_proxy(ProxySnapshot snapshot);

// Tells the system that its proxy settings changed: settings changed, then refresh.
void notify_proxy_change() noexcept;

}  // namespace halvicor::proxy
