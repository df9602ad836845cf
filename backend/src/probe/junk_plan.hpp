#pragma once

#include <asio/awaitable.hpp>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "probe/udp_io.hpp"
#include "tunnel_config/wg_config.hpp"

namespace halvicor::probe {

// The junk values as numbers; a slot that is absent or not a number takes its default.
struct JunkPlan {
  std::uint32_t count = 0;
  std::uint32_t min_size = 40;
  std::uint32_t max_size = 40;
  std::uint64_t delay_ms = 0;
};

JunkPlan read_junk_plan(const tunnel::AmneziaConfig& junk);

// Values come from configuration texts: the probe never sends more packets,
// larger datagrams or longer pauses than these.
inline constexpr std::uint32_t kMaxJunkCount = 128;
inline constexpr std::size_t kMaxJunkSize = 65507;  // the largest UDP payload over IPv4
inline constexpr std::uint64_t kMaxJunkDelayMs = 1000;

// minimum + random mod (maximum - minimum + 1), with the range computed in 64
// bits so that no range wraps to zero; 0 becomes 1; capped at kMaxJunkSize.
std::size_t junk_packet_size(const JunkPlan& plan, std::uint32_t random) noexcept;

// How the burst waits between packets; a test passes one that notes the waits.
using JunkPause = std::function<asio::awaitable<void>(std::chrono::steady_clock::duration)>;

// The burst before the first handshake attempt on one address; failed sends are ignored.
asio::awaitable<void> send_junk(UdpSocket& socket, JunkPlan plan, JunkPause pause = sleep_for);

}  // namespace halvicor::probe
