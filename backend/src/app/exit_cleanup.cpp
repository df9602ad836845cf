#include "app/exit_cleanup.hpp"

#include <utility>

#include "proxy/saved_proxy.hpp"
#include "tunnel/active_tunnel.hpp"

namespace halvicor {

void exit_cleanup(SdkState& state) {
  auto inner = state.lock();
  inner->exiting = true;
  if (auto core = std::exchange(inner->xray, std::nullopt)) proxy::stop_xray(*core);
  proxy::restore_saved_proxy(*inner);
  (void)tunnel::take_down_tunnel(*inner);
}

}  // namespace halvicor
