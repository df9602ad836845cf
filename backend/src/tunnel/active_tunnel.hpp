#pragma once

#include <string>

#include "app/result.hpp"
#include "tunnel/sdk_library.hpp"

namespace halvicor::tunnel {

// The WireGuard tunnel that is up. Only connect makes one; whoever takes it out
// of the state takes it down with teardown_tunnel.
struct ActiveTunnel {
  std::string address;  // the tunnel's local address
  SdkHandle handle;
  Mode mode = Mode::Kernel;
};

// Stops, drops and releases the tunnel in its mode and logs "disconnect: tunnel
// down". Without an SDK the handle cannot be given back and is forgotten: the
// failure is "the protocol client was unloaded".
Result<Unit> teardown_tunnel(ActiveTunnel tunnel, const SdkLibrary* sdk);

}  // namespace halvicor::tunnel
