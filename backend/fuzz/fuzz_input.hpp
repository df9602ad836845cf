#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace halvicor::fuzz {

// Takes a fuzz input apart from the front; once it runs out, every read gives
// zeros or an empty span, so a target never has to check for the end.
class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size) noexcept : rest_(data, size) {}

  std::uint8_t byte() noexcept {
    if (rest_.empty()) return 0;
    auto value = rest_.front();
    rest_ = rest_.subspan(1);
    return value;
  }

  std::uint16_t u16() noexcept {
    std::uint16_t low = byte();
    return static_cast<std::uint16_t>(low | (byte() << 8));
  }

  std::uint64_t u64() noexcept {
    std::uint64_t value = 0;
    for (int i = 0; i < 8; ++i) value |= std::uint64_t{byte()} << (8 * i);
    return value;
  }

  // Up to `count` bytes.
  std::span<const std::uint8_t> bytes(std::size_t count) noexcept {
    auto taken = rest_.first(count < rest_.size() ? count : rest_.size());
    rest_ = rest_.subspan(taken.size());
    return taken;
  }

  // A piece whose length is given by the byte in front of it.
  std::span<const std::uint8_t> sized_bytes() noexcept { return bytes(byte()); }

  std::span<const std::uint8_t> rest() noexcept { return bytes(rest_.size()); }

  [[nodiscard]] bool empty() const noexcept { return rest_.empty(); }

 private:
  std::span<const std::uint8_t> rest_;
};

inline std::string_view as_text(std::span<const std::uint8_t> bytes) noexcept {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Ends the run so that the fuzzer keeps the input: a broken promise of the
// code under test rather than a crash.
[[noreturn]] void fail(std::string_view what) noexcept;

}  // namespace halvicor::fuzz

// Each target defines this; libFuzzer or the replay driver calls it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
