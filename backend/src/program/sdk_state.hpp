#pragma once

#include "app/poisonable_mutex.hpp"
#include "proxy/proxy_records.hpp"
#include "tunnel/tunnel_records.hpp"

namespace halvicor {

// The program's one shared state record: each engine's records and the
// program's own. Every command and handler that reads or changes it holds the
// lock for its whole use, blocking work included.
struct SdkInner : proxy::ProxyRecords, tunnel::TunnelRecords {
  // Set by the exit clean-up: from then on nothing brings a tunnel up, since no
  // later clean-up would take it down.
  bool exiting = false;
};

using SdkState = PoisonableMutex<SdkInner>;

}  // namespace halvicor
