/*
 * Takes the active tunnel out of the shared record, then has the SDK stop, drop and release it in
 * that order.
 */
#include <utility>

#include "log/core_log.hpp"
#include "tunnel/active_tunnel.hpp"
#include "tunnel/tunnel_records.hpp"

namespace halvicor::tunnel {

Result<Unit> take_down_tunnel(TunnelRecords& inner) {
  // The record is emptied first, so even the failure below leaves no tunnel, and a repeated call
  // succeeds.
  auto tunnel = std::exchange(inner.tunnel, std::nullopt);
  if (!tunnel) return Unit{};
  if (!inner.sdk) return Result<Unit>::failure("the protocol client was unloaded");
  inner.sdk->stop_tunnel(tunnel->mode, tunnel->handle);
  inner.sdk->drop_tunnel(tunnel->mode, tunnel->handle, false);
  inner.sdk->release_handle(tunnel->mode, tunnel->handle);
  append_core_log("disconnect: tunnel down");
  return Unit{};
}

}  // namespace halvicor::tunnel
