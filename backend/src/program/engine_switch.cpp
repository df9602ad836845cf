/*
 * Orders the steps that stop the Xray core, restore the system proxy and take the tunnel down for
 * each change of engine.
 */
#include "program/engine_switch.hpp"

#include <utility>

#include "log/core_log.hpp"
#include "proxy/saved_proxy.hpp"
#include "tunnel/active_tunnel.hpp"

namespace halvicor {

Result<Unit> clear_way_for_tunnel(SdkInner& inner) {
  // The exchange empties the field first, so a later call finds no core to stop.
  if (auto core = std::exchange(inner.xray, std::nullopt)) proxy::stop_xray(*core);
  if (auto restored = proxy::write_back_saved_proxy(inner); !restored.ok()) {
    append_core_log("sysproxy: restore failed: " + restored.error());
  }
  return tunnel::take_down_tunnel(inner);
}

Result<Unit> clear_way_for_core(SdkInner& inner) {
  // If the tunnel fails to go down, the core and the proxy settings stay untouched.
  if (auto down = tunnel::take_down_tunnel(inner); !down.ok()) return down;
  proxy::stop_xray_and_restore_proxy(inner);
  return Unit{};
}

Result<Unit> take_both_engines_down(SdkInner& inner) {
  proxy::stop_xray_and_restore_proxy(inner);
  return tunnel::take_down_tunnel(inner);
}

}  // namespace halvicor
