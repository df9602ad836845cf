#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/file_icon.hpp"

namespace halvicor::procs {

// Icons of executables by their exact path text (letter case included). An
// outcome, a data URL or none, is kept for the life of the cache: a failure is
// not retried. The lock is held only for one lookup or one insert, never while
// an icon is drawn or encoded, so two callers may make the same icon at once;
// the later store wins.
class IconCache {
 public:
  explicit IconCache(platform::IconSource& source) : source_(source) {}
  IconCache(const IconCache&) = delete;
  IconCache& operator=(const IconCache&) = delete;

  std::optional<std::string> data_url(const std::string& path);

 private:
  platform::IconSource& source_;
  std::mutex mutex_;
  std::unordered_map<std::string, std::optional<std::string>> outcomes_;
};

// The program's cache over the system's icons, made on first use.
IconCache& process_icon_cache();

// The data URL of an executable's icon through the program's cache.
std::optional<std::string> exe_icon_data_url(const std::string& path);

}  // namespace halvicor::procs
