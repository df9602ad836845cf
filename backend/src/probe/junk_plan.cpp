/*
 * Reads the junk packet settings of a tunnel configuration and sends the packets they describe.
 * Missing or unreadable settings take defaults while reading. The limits on count, size and delay
 * are applied later, when sending, so a plan may hold larger values than are used. Sizes and
 * contents are drawn at random for each packet.
 */
#include "probe/junk_plan.hpp"

#include <algorithm>
#include <vector>

#include "base/unsigned_decimal.hpp"
#include "probe/wireguard/crypto.hpp"

namespace halvicor::probe {
namespace {

// An absent slot reads as none, like text that is not a decimal number.
template <std::unsigned_integral T>
std::optional<T> read_decimal(const std::optional<std::string>& slot) {
  return slot ? parse_unsigned_decimal<T>(*slot) : std::nullopt;
}

}  // namespace

JunkPlan read_junk_plan(const tunnel::AmneziaConfig& junk) {
  using A = tunnel::AmneziaConfig;
  JunkPlan plan;
  plan.count = read_decimal<std::uint32_t>(junk.slots[A::kJc]).value_or(0);
  plan.min_size = read_decimal<std::uint32_t>(junk.slots[A::kJmin]).value_or(40);
  // The default maximum follows the minimum, so a minimum of 100 alone gives 100 for both.
  plan.max_size =
      read_decimal<std::uint32_t>(junk.slots[A::kJmax]).value_or(std::max<std::uint32_t>(plan.min_size, 40));
  plan.delay_ms = read_decimal<std::uint64_t>(junk.slots[A::kJd]).value_or(0);
  return plan;
}

std::size_t junk_packet_size(const JunkPlan& plan, std::uint32_t random) noexcept {
  // A maximum below the minimum gives a span of 0, so the minimum is used. The 64-bit type keeps
  // `span + 1` from wrapping to zero over the full 32-bit range.
  const std::uint64_t span = plan.max_size >= plan.min_size ? std::uint64_t{plan.max_size} - plan.min_size : 0;
  // With sizes 40 to 70 and a random value of 100, 100 % 31 is 7 and the size 47.
  const std::uint64_t size = std::uint64_t{plan.min_size} + random % (span + 1);
  return static_cast<std::size_t>(std::clamp<std::uint64_t>(size, 1, kMaxJunkSize));
}

asio::awaitable<void> send_junk(UdpSocket& socket, JunkPlan plan, JunkPause pause) {
  const std::uint32_t count = std::min(plan.count, kMaxJunkCount);
  const auto delay = std::chrono::milliseconds(std::min(plan.delay_ms, kMaxJunkDelayMs));
  std::vector<std::uint8_t> packet;
  for (std::uint32_t i = 0; i < count; ++i) {
    packet.resize(junk_packet_size(plan, wireguard::random_u32()));
    wireguard::random_bytes(packet);
    co_await send_datagram(socket, packet);
    // Pauses fall between packets, not after the last: three packets take two.
    if (delay.count() != 0 && i + 1 < count) co_await pause(delay);
  }
}

}  // namespace halvicor::probe
