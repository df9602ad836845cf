#pragma once

#include <optional>

#include "proxy/system_proxy.hpp"
#include "proxy/xray_process.hpp"

namespace halvicor::proxy {

// The proxy engine's part of the program's shared state record, whose lock
// guards every use of it.
struct ProxyRecords {
  // The Xray core that is running.
  std::optional<XrayProcess> xray;
  // The system proxy values saved before the proxy engine changed them.
  std::optional<ProxySnapshot> saved_proxy;
};

}  // namespace halvicor::proxy
