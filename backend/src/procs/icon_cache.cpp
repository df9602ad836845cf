/*
 * Answers from the stored outcomes where it can, and otherwise draws, encodes and stores the icon;
 * the free functions share one cache.
 */
#include "procs/icon_cache.hpp"

#include "procs/icon_pipeline.hpp"

namespace halvicor::procs {

std::optional<std::string> IconCache::data_url(const std::string& path) {
  {
    std::lock_guard lock(mutex_);
    if (auto found = outcomes_.find(path); found != outcomes_.end()) return found->second;
  }
  std::optional<std::string> outcome;
  if (auto pixels = source_.draw_file_icon(path)) outcome = icon_data_url(*pixels);
  std::lock_guard lock(mutex_);
  outcomes_.insert_or_assign(path, outcome);
  return outcome;
}

IconCache& process_icon_cache() {
  // A function-local static is initialised once, even when several threads make the first call
  // together.
  static IconCache cache(platform::system_icon_source());
  return cache;
}

std::optional<std::string> exe_icon_data_url(const std::string& path) { return process_icon_cache().data_url(path); }

}  // namespace halvicor::procs
