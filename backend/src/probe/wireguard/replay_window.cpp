#include "probe/wireguard/replay_window.hpp"

namespace halvicor::probe::wireguard {

bool ReplayWindow::seen(std::uint64_t counter) const noexcept {
  return (bits_[(counter / kWordBits) % kWords] >> (counter % kWordBits)) & 1U;
}

bool ReplayWindow::may_accept(std::uint64_t counter) const noexcept {
  if (!any_ || counter > greatest_) return true;
  if (greatest_ - counter >= kWindowBits) return false;
  return !seen(counter);
}

void ReplayWindow::accept(std::uint64_t counter) noexcept {
  if (!any_ || counter > greatest_) {
    // Clear the slots between the old greatest counter and the new one: they
    // now stand for counters never seen.
    std::uint64_t from = any_ ? greatest_ + 1 : 0;
    if (counter - from >= kWindowBits) {
      bits_.fill(0);
    } else {
      for (std::uint64_t c = from; c < counter; ++c) {
        bits_[(c / kWordBits) % kWords] &= ~(std::uint64_t{1} << (c % kWordBits));
      }
    }
    greatest_ = counter;
    any_ = true;
  }
  bits_[(counter / kWordBits) % kWords] |= std::uint64_t{1} << (counter % kWordBits);
}

}  // namespace halvicor::probe::wireguard
