#pragma once

#include <functional>
#include <vector>

#include "base/result.hpp"
#include "platform/process_snapshot.hpp"
#include "procs/icon_cache.hpp"
#include "procs/process_entry.hpp"

namespace halvicor::procs {

using ProcessSnapshot = std::function<Result<std::vector<platform::SnapshotProcess>>()>;

// One entry per distinct running executable, ordered for the reader, each with
// its icon where it has a path. Blocking. Fails only when the snapshot fails.
Result<std::vector<ProcessEntry>> enumerate_processes(const ProcessSnapshot& snapshot, IconCache& icons);

// The system's processes with the program's icon cache; the queries of the
// processes are shared with tasks handed to `helpers`.
Result<std::vector<ProcessEntry>> enumerate_processes(const PostTask& helpers);

}  // namespace halvicor::procs
