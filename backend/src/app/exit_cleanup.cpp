/*
 * Marks the state as exiting, then stops the proxy and the tunnel under one lock.
 */
#include "app/exit_cleanup.hpp"

#include "proxy/saved_proxy.hpp"
#include "tunnel/active_tunnel.hpp"

namespace halvicor {

void exit_cleanup(SdkState& state) {
  auto inner = state.lock();
  inner->exiting = true;
  proxy::stop_xray_and_restore_proxy(*inner);
  (void)tunnel::take_down_tunnel(*inner);
}

}  // namespace halvicor
