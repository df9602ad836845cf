#pragma once

#include <array>
#include <asio/awaitable.hpp>
#include <asio/ip/udp.hpp>
#include <chrono>
#include <cstdint>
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

}  // namespace halvicor::probe
