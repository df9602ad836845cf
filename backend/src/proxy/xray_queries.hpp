#pragma once

#include <filesystem>

#include "app/command_context.hpp"
#include "app/result.hpp"
#include "proxy/xray_process.hpp"
#include "proxy/xray_stats.hpp"

namespace halvicor::proxy {

// The held core's counters through its own statistics client.
Result<XrayTraffic> query_xray_traffic(const XrayProcess& core);

// The reply of xray_core_status for a core looked for with this outcome:
// {present, version, path, error}; never a failure.
ReplyJson core_status_reply(const Result<std::filesystem::path>& located);

}  // namespace halvicor::proxy
