#pragma once

#include <array>
#include <asio/awaitable.hpp>
#include <asio/co_spawn.hpp>
#include <asio/ip/udp.hpp>
#include <asio/strand.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>

namespace halvicor::probe {

using UdpSocket = asio::ip::udp::socket;

// Every buffer the peer state writes into, and every receive buffer.
using PacketBuffer = std::array<std::uint8_t, 2048>;

struct Received {
  bool timed_out = false;
  asio::error_code error;
  std::size_t size = 0;
};

// One datagram from the connected socket, waiting at most `allowed`.
asio::awaitable<Received> receive_within(UdpSocket& socket, std::span<std::uint8_t> buffer,
                                         std::chrono::steady_clock::duration allowed);

asio::awaitable<asio::error_code> send_datagram(UdpSocket& socket, std::span<const std::uint8_t> datagram);

// Time from now until `deadline`, zero once it has passed.
std::chrono::steady_clock::duration time_left(std::chrono::steady_clock::time_point deadline);

asio::awaitable<void> sleep_for(std::chrono::steady_clock::duration duration);

// Runs `work` on a strand of its own. A probe races its receives against
// timers; on the runtime's many threads both sides of such a race must run on
// one strand, or the losing side's cancellation meets the winner mid-flight.
template <class T>
asio::awaitable<T> on_own_strand(asio::awaitable<T> work) {
  auto strand = asio::make_strand(co_await asio::this_coro::executor);
  auto wrapped = [](asio::awaitable<T> inner) -> asio::awaitable<std::optional<T>> {
    co_return co_await std::move(inner);
  };
  co_return std::move(*co_await asio::co_spawn(strand, wrapped(std::move(work)), asio::use_awaitable));
}

}  // namespace halvicor::probe
