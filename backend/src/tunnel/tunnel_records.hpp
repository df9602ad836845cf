#pragma once

#include <optional>
#include <string>

#include "tunnel/active_tunnel.hpp"
#include "tunnel/sdk_library.hpp"

namespace halvicor::tunnel {

// The tunnel engine's part of the program's shared state record, whose lock
// guards every use of it.
struct TunnelRecords {
  // Text of the last failed SDK load; empty after a success.
  std::string sdk_error;
  // The loaded tunnel SDK; stays loaded to the end of the process.
  std::optional<SdkLibrary> sdk;
  // The WireGuard tunnel that is up.
  std::optional<ActiveTunnel> tunnel;
};

}  // namespace halvicor::tunnel
