#pragma once

#include "base/result.hpp"
#include "proxy/proxy_records.hpp"

namespace halvicor::proxy {

// Writes the snapshot in `saved_proxy`, if any, back and empties the field. A
// snapshot that could not be written back stays saved, so that a later restore
// tries again: the user's own settings are never thrown away. The caller holds
// the state's lock; nothing is logged.
Result<Unit> write_back_saved_proxy(ProxyRecords& records);

// Points the system proxy at `address`, keeps what it replaced in
// `saved_proxy` and logs "sysproxy: set to {}". A snapshot still kept from a
// failed restore is the user's own and stays: a new one would hold our values.
Result<Unit> point_system_proxy(ProxyRecords& records, const std::string& address);

// write_back_saved_proxy, logging "sysproxy: restored" or "sysproxy: restore failed: {}".
// Never fails.
void restore_saved_proxy(ProxyRecords& records) noexcept;

// Takes a running Xray core out of the state and stops it, then restore_saved_proxy.
void stop_xray_and_restore_proxy(ProxyRecords& records) noexcept;

}  // namespace halvicor::proxy
