#pragma once

#include <asio/awaitable.hpp>
#include <functional>
#include <string>
#include <vector>

#include "probe/probe_result.hpp"
#include "probe/probe_target.hpp"

namespace halvicor::probe {

inline constexpr std::size_t kRunningProbesPerScan = 3;

using ProbeTask = std::function<asio::awaitable<ProbeResult>(ProbeTarget target)>;

// Starts one task per target in target order, at most `limit` running at once,
// and answers with the results in the order the tasks ended. A task that ends
// by an exception leaves no entry.
asio::awaitable<std::vector<ProbeResult>> run_scan(std::vector<ProbeTarget> targets, ProbeTask task,
                                                   std::size_t limit = kRunningProbesPerScan);

}  // namespace halvicor::probe
