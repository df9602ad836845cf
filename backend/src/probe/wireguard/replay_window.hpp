#pragma once

#include <array>
#include <cstdint>

namespace halvicor::probe::wireguard {

// Counters of received transport messages: a new counter is accepted once, an
// old one only while it is inside the window behind the greatest seen so far.
class ReplayWindow {
 public:
  static constexpr std::uint64_t kWindowBits = 2048;

  // Whether a message with this counter may be accepted; changes nothing, so
  // that a forged message cannot move the window before it is authenticated.
  [[nodiscard]] bool may_accept(std::uint64_t counter) const noexcept;
  // Records an authenticated counter. Call only after may_accept said yes.
  void accept(std::uint64_t counter) noexcept;

 private:
  static constexpr std::uint64_t kWordBits = 64;
  static constexpr std::size_t kWords = kWindowBits / kWordBits;

  [[nodiscard]] bool seen(std::uint64_t counter) const noexcept;

  std::array<std::uint64_t, kWords> bits_{};
  std::uint64_t greatest_ = 0;
  bool any_ = false;
};

}  // namespace halvicor::probe::wireguard
