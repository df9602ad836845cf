#pragma once

#include <optional>
#include <string>

#include "app/poisonable_mutex.hpp"
#include "proxy/system_proxy.hpp"
#include "proxy/xray_process.hpp"
#include "tunnel/active_tunnel.hpp"
#include "tunnel/sdk_library.hpp"

namespace halvicor {

// The program's one shared state record. Every command and handler that reads
// or changes it holds the lock for its whole use, blocking work included.
struct SdkInner {
  // Text of the last failed SDK load; empty after a success.
  std::string sdk_error;
  // The Xray core that is running.
  std::optional<proxy::XrayProcess> xray;
  // The system proxy values saved before the proxy engine changed them.
  std::optional<proxy::ProxySnapshot> saved_proxy;
  // The loaded tunnel SDK; stays loaded to the end of the process.
  std::optional<tunnel::SdkLibrary> sdk;
  // The WireGuard tunnel that is up.
  std::optional<tunnel::ActiveTunnel> tunnel;
  // Set by the exit clean-up: from then on nothing brings a tunnel up, since no
  // later clean-up would take it down.
  bool exiting = false;
};

using SdkState = PoisonableMutex<SdkInner>;

}  // namespace halvicor
