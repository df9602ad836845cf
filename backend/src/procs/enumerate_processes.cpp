/*
 * Builds the process list in passes over one snapshot: filter, order and de-duplicate, then attach
 * icons; the second overload supplies the system's snapshot and the shared cache.
 */
#include "procs/enumerate_processes.hpp"

#include "procs/process_order.hpp"

namespace halvicor::procs {

Result<std::vector<ProcessEntry>> enumerate_processes(const ProcessSnapshot& snapshot, IconCache& icons) {
  auto processes = snapshot();
  if (!processes.ok()) return Result<std::vector<ProcessEntry>>::failure(processes.error());

  std::vector<ProcessEntry> entries;
  entries.reserve(processes.value().size());
  for (auto& process : processes.value()) {
    // Entries without a name or with pid 0 are left out of the listing.
    if (process.name.empty() || process.pid == 0) continue;
    entries.push_back({process.pid, std::move(process.name), std::move(process.path), std::nullopt});
  }
  // Duplicates go before the icons are fetched, so none is looked up for a dropped entry.
  entries = order_and_drop_duplicates(std::move(entries));
  for (auto& entry : entries) {
    if (entry.path) entry.icon = icons.data_url(*entry.path);
  }
  return entries;
}

Result<std::vector<ProcessEntry>> enumerate_processes(const PostTask& helpers) {
  return enumerate_processes([&helpers] { return platform::snapshot_processes(helpers); }, process_icon_cache());
}

}  // namespace halvicor::procs
