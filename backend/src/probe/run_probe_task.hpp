#pragma once

#include <asio/awaitable.hpp>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "app/app_handle.hpp"
#include "app/runtime.hpp"
#include "probe/probe_result.hpp"
#include "probe/probe_target.hpp"
#include "tunnel_config/tunnel_args.hpp"

namespace halvicor::probe {

inline constexpr auto kHandshakeBudget = std::chrono::seconds(1) + std::chrono::nanoseconds(500'000'000);

// A probe that has not ended by then is given up, so that a lookup that never
// returns cannot hold its permit for ever.
inline constexpr auto kProbeDeadline = std::chrono::seconds(30);

// True when one comma-separated entry is exactly "0.0.0.0/0" or "::/0" once trimmed.
bool routes_all_traffic(std::string_view allowed_ips);

// Parses the target's text, probes its endpoint and emits the final
// "probe-result" (none for a text that does not parse).
asio::awaitable<ProbeResult> run_probe_task(AppHandle& app, Runtime& runtime, std::string scan_id, ProbeTarget target,
                                            std::optional<tunnel::JunkConfig> junk,
                                            std::chrono::steady_clock::duration deadline = kProbeDeadline);

}  // namespace halvicor::probe
