#pragma once

#include <chrono>
#include <filesystem>

#include "app/command_context.hpp"
#include "base/result.hpp"
#include "proxy/xray_process.hpp"
#include "proxy/xray_stats.hpp"

namespace halvicor::proxy {

// How long each short run of the core's executable may take: a core that hangs
// must not hold the main thread (and the state's lock) for longer.
inline constexpr std::chrono::milliseconds kXrayQueryLimit = std::chrono::seconds(5);

// The held core's counters through its own statistics client.
Result<XrayTraffic> query_xray_traffic(const XrayProcess& core, std::chrono::milliseconds limit = kXrayQueryLimit);

// The reply of xray_core_status for a core looked for with this outcome:
// {present, version, path, error}; never a failure.
ReplyJson core_status_reply(const Result<std::filesystem::path>& located,
                            std::chrono::milliseconds limit = kXrayQueryLimit);

}  // namespace halvicor::proxy
