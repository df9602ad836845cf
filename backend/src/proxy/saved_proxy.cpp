/*
 * Keeps the user's own proxy settings while the system proxy points elsewhere. Pointing it fills
 * `saved_proxy` and a successful write-back empties the field, so a filled field means that a
 * restore is still due. Stopping the core ends with that restore.
 */
#include "proxy/saved_proxy.hpp"

#include <utility>

#include "log/core_log.hpp"

namespace halvicor::proxy {

Result<Unit> write_back_saved_proxy(ProxyRecords& inner) {
  if (!inner.saved_proxy) return Unit{};
  auto restored = restore_system_proxy(*inner.saved_proxy);
  if (restored.ok()) inner.saved_proxy.reset();
  return restored;
}

Result<Unit> point_system_proxy(ProxyRecords& inner, const std::string& address) {
  auto snapshot = set_system_proxy(address);
  if (!snapshot.ok()) return Result<Unit>::failure(snapshot.error());
  if (!inner.saved_proxy) inner.saved_proxy = std::move(snapshot.value());
  append_core_log("sysproxy: set to " + address);
  return Unit{};
}

void restore_saved_proxy(ProxyRecords& inner) noexcept {
  try {
    // write_back_saved_proxy also succeeds on an empty field, so without this check "restored"
    // would be logged with nothing restored.
    if (!inner.saved_proxy) return;
    auto restored = write_back_saved_proxy(inner);
    append_core_log(restored.ok() ? "sysproxy: restored" : "sysproxy: restore failed: " + restored.error());
  } catch (const std::exception& e) {
    append_core_log(std::string("sysproxy: restore failed: ") + e.what());
  }
}

void stop_xray_and_restore_proxy(ProxyRecords& inner) noexcept {
  // The field is emptied first, so the records no longer hold the core while it is being stopped.
  if (auto core = std::exchange(inner.xray, std::nullopt)) stop_xray(*core);
  restore_saved_proxy(inner);
}

}  // namespace halvicor::proxy
