#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace halvicor::proxy {

// The last lines a core printed on either stream, oldest first, shared by the
// core's record and its two reader threads. A holder that fails while holding
// the lock damages it: later lines are not kept and no lines are handed out.
class RecentLines {
 public:
  static constexpr std::size_t kCapacity = 8;

  // Appends, dropping the oldest line once the ring is full.
  void push(std::string line);

  // None when the ring is damaged.
  [[nodiscard]] std::optional<std::vector<std::string>> lines() const;

 private:
  mutable std::mutex mutex_;
  bool damaged_ = false;
  std::deque<std::string> lines_;
};

}  // namespace halvicor::proxy
