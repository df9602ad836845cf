#include "platform/process_snapshot.hpp"

#include <algorithm>

namespace halvicor::platform {
namespace {

// Small enough that the threads finish close together, large enough that
// taking a slice costs nothing beside querying it.
constexpr std::size_t kProcessesPerSlice = 32;
// Beyond this the system's own locks, not the threads, set the pace.
constexpr unsigned kHelpers = 3;

}  // namespace

Result<std::vector<SnapshotProcess>> snapshot_processes(const PostTask& helpers) {
  auto listed = list_running_processes();
  if (!listed.ok()) return listed;
  auto& processes = listed.value();
  const auto slices = (processes.size() + kProcessesPerSlice - 1) / kProcessesPerSlice;
  shared_loop(slices, kHelpers, helpers, [&processes](std::size_t slice) {
    const auto begin = slice * kProcessesPerSlice;
    const auto end = std::min(begin + kProcessesPerSlice, processes.size());
    for (auto i = begin; i < end; ++i) query_process(processes[i]);
  });
  return listed;
}

}  // namespace halvicor::platform
