/*
 * Keeps the newest 8 lines behind a mutex and hands them out as copies.
 */
#include "proxy/recent_lines.hpp"

namespace halvicor::proxy {

void RecentLines::push(std::string line) {
  std::lock_guard lock(mutex_);
  if (damaged_) return;
  try {
    if (lines_.size() == kCapacity) lines_.pop_front();
    lines_.push_back(std::move(line));
  } catch (...) {
    // The oldest line may already be gone without the new one added, so the ring is marked before
    // the exception leaves.
    damaged_ = true;
    throw;
  }
}

std::optional<std::vector<std::string>> RecentLines::lines() const {
  std::lock_guard lock(mutex_);
  if (damaged_) return std::nullopt;
  return std::vector<std::string>(lines_.begin(), lines_.end());
}

}  // namespace halvicor::proxy
