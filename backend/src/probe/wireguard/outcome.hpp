#pragma once

#include <asio/ip/address.hpp>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace halvicor::probe::wireguard {

enum class ErrorKind {
  destination_buffer_too_small,
  invalid_packet,
  unexpected_packet,
  wrong_index,
  invalid_mac,
  invalid_aead_tag,
  wrong_key,
  duplicate_counter,
  no_current_session,
  connection_expired,
};

// What an operation of the peer state produced; a packet lies in the caller's buffer.
struct Outcome {
  enum class Kind { done, error, to_network, tunnel_ipv4, tunnel_ipv6 };

  Kind kind = Kind::done;
  ErrorKind error{};
  std::span<const std::uint8_t> packet;
  asio::ip::address source;  // of a packet out of the tunnel

  static Outcome nothing() { return {}; }
  static Outcome failed(ErrorKind kind) { return {Kind::error, kind, {}, {}}; }
  static Outcome send(std::span<const std::uint8_t> datagram) { return {Kind::to_network, {}, datagram, {}}; }
};

std::string_view to_string(ErrorKind kind) noexcept;
// "Done", "Err(InvalidMac)", "WriteToNetwork(148 bytes)", "WriteToTunnelV4(84 bytes from 10.0.0.1)".
std::string to_string(const Outcome& outcome);

}  // namespace halvicor::probe::wireguard
