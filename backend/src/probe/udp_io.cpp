/*
 * Wraps the socket and timer operations of a probe as coroutines, with network errors handed back
 * as values so that callers choose whether to go on.
 */
#include "probe/udp_io.hpp"

#include <asio/buffer.hpp>
#include <asio/experimental/as_tuple.hpp>
#include <asio/experimental/awaitable_operators.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

namespace halvicor::probe {

using namespace asio::experimental::awaitable_operators;

// Races one receive against a timer on the socket's executor. Both sides return their error as a
// value: a side that threw would not count as finished, and a failed receive would then wait for
// the timer.
asio::awaitable<Received> receive_within(UdpSocket& socket, std::span<std::uint8_t> buffer,
                                         std::chrono::steady_clock::duration allowed) {
  asio::steady_timer timer(socket.get_executor(), allowed);
  auto first = co_await (socket.async_receive(asio::buffer(buffer.data(), buffer.size()),
                                              asio::experimental::as_tuple(asio::use_awaitable)) ||
                         timer.async_wait(asio::experimental::as_tuple(asio::use_awaitable)));
  // Index 1 is the timer, so no datagram is reported.
  if (first.index() == 1) co_return Received{true, {}, 0};
  auto [error, size] = std::get<0>(first);
  co_return Received{false, error, size};
}

asio::awaitable<asio::error_code> send_datagram(UdpSocket& socket, std::span<const std::uint8_t> datagram) {
  auto [error, sent] = co_await socket.async_send(asio::buffer(datagram.data(), datagram.size()),
                                                  asio::experimental::as_tuple(asio::use_awaitable));
  co_return error;
}

std::chrono::steady_clock::duration time_left(std::chrono::steady_clock::time_point deadline) {
  auto now = std::chrono::steady_clock::now();
  // Clamped so that a passed deadline compares equal to zero, which the handshake loop tests to
  // stop.
  return deadline > now ? deadline - now : std::chrono::steady_clock::duration::zero();
}

// Uses the awaiting coroutine's executor, so the wait stays on the probe's strand. Unlike the
// receive, a cancelled wait throws.
asio::awaitable<void> sleep_for(std::chrono::steady_clock::duration duration) {
  asio::steady_timer timer(co_await asio::this_coro::executor, duration);
  co_await timer.async_wait(asio::use_awaitable);
}

}  // namespace halvicor::probe
