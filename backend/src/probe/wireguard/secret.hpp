#pragma once

#include <fmt/format.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <span>
#include <string>

namespace halvicor::probe::wireguard {

// Overwrites memory in a way the optimiser may not drop.
void wipe(std::span<std::uint8_t> bytes) noexcept;
void wipe(std::string& text) noexcept;

// Key material that wipes itself when it goes and never shows its bytes in a
// log line or a test failure: printing gives "[redacted]".
template <std::size_t N>
class Secret {
 public:
  Secret() noexcept { bytes_.fill(0); }
  explicit Secret(std::span<const std::uint8_t, N> bytes) noexcept { assign(bytes); }
  Secret(const Secret& other) noexcept { assign(other.view()); }
  Secret& operator=(const Secret& other) noexcept {
    if (this != &other) assign(other.view());
    return *this;
  }
  ~Secret() { wipe(bytes_); }

  [[nodiscard]] std::span<const std::uint8_t, N> view() const noexcept { return bytes_; }
  [[nodiscard]] std::span<std::uint8_t, N> writable() noexcept { return bytes_; }

 private:
  void assign(std::span<const std::uint8_t, N> bytes) noexcept {
    for (std::size_t i = 0; i < N; ++i) bytes_[i] = bytes[i];
  }

  std::array<std::uint8_t, N> bytes_;
};

using SecretKey = Secret<32>;

template <std::size_t N>
std::ostream& operator<<(std::ostream& out, const Secret<N>&) {
  return out << "[redacted]";
}

}  // namespace halvicor::probe::wireguard

template <std::size_t N>
struct fmt::formatter<halvicor::probe::wireguard::Secret<N>> : fmt::formatter<std::string_view> {
  template <class Context>
  auto format(const halvicor::probe::wireguard::Secret<N>&, Context& ctx) const {
    return fmt::formatter<std::string_view>::format("[redacted]", ctx);
  }
};
