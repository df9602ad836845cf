#include "log/core_log.hpp"
#include "tunnel/active_tunnel.hpp"

namespace halvicor::tunnel {

Result<Unit> teardown_tunnel(ActiveTunnel tunnel, const SdkLibrary* sdk) {
  if (sdk == nullptr) return Result<Unit>::failure("the protocol client was unloaded");
  sdk->stop_tunnel(tunnel.mode, tunnel.handle);
  sdk->drop_tunnel(tunnel.mode, tunnel.handle, false);
  sdk->release_handle(tunnel.mode, tunnel.handle);
  append_core_log("disconnect: tunnel down");
  return Unit{};
}

}  // namespace halvicor::tunnel
