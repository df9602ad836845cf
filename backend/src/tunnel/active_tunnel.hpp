#pragma once

#include <string>

#include "base/result.hpp"
#include "tunnel/sdk_library.hpp"

namespace halvicor::tunnel {

struct TunnelRecords;

// The WireGuard tunnel that is up. Only connect makes one; take_down_tunnel
// takes it out of the state and down.
struct ActiveTunnel {
  std::string address;  // the tunnel's local address
  SdkHandle handle;
  Mode mode = Mode::Kernel;
};

// Takes the held tunnel, if any, out of the state, then stops, drops and
// releases it in its mode and logs "disconnect: tunnel down". Without an SDK the
// handle cannot be given back and is forgotten: the failure is "the protocol
// client was unloaded". The caller holds the state's lock.
Result<Unit> take_down_tunnel(TunnelRecords& records);

}  // namespace halvicor::tunnel
