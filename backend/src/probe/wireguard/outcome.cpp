/*
 * Renders error kinds and outcomes as short text, with the text of an outcome built around that of
 * its error. The switches have no default label, so a compiler can warn about an enumerator left
 * without a case.
 */
#include "probe/wireguard/outcome.hpp"

#include <fmt/format.h>

namespace halvicor::probe::wireguard {

// The views point at string literals and stay valid for the whole run.
std::string_view to_string(ErrorKind kind) noexcept {
  switch (kind) {
    case ErrorKind::destination_buffer_too_small:
      return "DestinationBufferTooSmall";
    case ErrorKind::invalid_packet:
      return "InvalidPacket";
    case ErrorKind::unexpected_packet:
      return "UnexpectedPacket";
    case ErrorKind::wrong_index:
      return "WrongIndex";
    case ErrorKind::invalid_mac:
      return "InvalidMac";
    case ErrorKind::invalid_aead_tag:
      return "InvalidAeadTag";
    case ErrorKind::wrong_key:
      return "WrongKey";
    case ErrorKind::duplicate_counter:
      return "DuplicateCounter";
    case ErrorKind::no_current_session:
      return "NoCurrentSession";
    case ErrorKind::connection_expired:
      return "ConnectionExpired";
  }
  // Reached only by a value that matches no enumerator.
  return "Unknown";
}

std::string to_string(const Outcome& outcome) {
  switch (outcome.kind) {
    case Outcome::Kind::done:
      return "Done";
    case Outcome::Kind::error:
      return fmt::format("Err({})", to_string(outcome.error));
    case Outcome::Kind::to_network:
      return fmt::format("WriteToNetwork({} bytes)", outcome.packet.size());
    case Outcome::Kind::tunnel_ipv4:
      // The source is printed for tunnel packets only; Outcome::send leaves it default. The size
      // is whatever span the outcome carries.
      return fmt::format("WriteToTunnelV4({} bytes from {})", outcome.packet.size(), outcome.source.to_string());
    case Outcome::Kind::tunnel_ipv6:
      return fmt::format("WriteToTunnelV6({} bytes from {})", outcome.packet.size(), outcome.source.to_string());
  }
  return "Unknown";
}

}  // namespace halvicor::probe::wireguard
