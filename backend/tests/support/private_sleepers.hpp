#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace halvicor::testing {

// Processes of an executable no other process runs: a private copy of sleep
// named `name` in `folder`, started `count` times. They are killed and reaped
// when this goes.
class PrivateSleepers {
 public:
  PrivateSleepers(const std::filesystem::path& folder, const std::string& name, int count = 1);
  PrivateSleepers(const PrivateSleepers&) = delete;
  PrivateSleepers& operator=(const PrivateSleepers&) = delete;
  ~PrivateSleepers();

  [[nodiscard]] const std::vector<pid_t>& pids() const noexcept { return pids_; }
  [[nodiscard]] pid_t pid() const { return pids_.front(); }
  [[nodiscard]] std::string path() const { return path_.string(); }
  [[nodiscard]] std::filesystem::path folder() const { return path_.parent_path(); }

 private:
  std::filesystem::path path_;
  std::vector<pid_t> pids_;
};

}  // namespace halvicor::testing
