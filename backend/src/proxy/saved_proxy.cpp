#include "proxy/saved_proxy.hpp"

#include <utility>

#include "log/core_log.hpp"

namespace halvicor::proxy {

void restore_saved_proxy(SdkInner& inner) noexcept {
  auto snapshot = std::exchange(inner.saved_proxy, std::nullopt);
  if (!snapshot) return;
  auto restored = restore_system_proxy(std::move(*snapshot));
  if (restored.ok()) {
    append_core_log("sysproxy: restored");
  } else {
    append_core_log("sysproxy: restore failed: " + restored.error());
  }
}

}  // namespace halvicor::proxy
