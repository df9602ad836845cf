/*
 * Empties what the peer state wants to send after a handshake step, by sending one packet, asking
 * for the next and repeating until none comes. The first error from the peer state or the socket
 * ends the loop.
 */
#include "probe/tunnel_output.hpp"

#include <fmt/format.h>

#include <optional>
#include <vector>

#include "log/core_log.hpp"

namespace halvicor::probe {
namespace {

using wireguard::Outcome;

Result<Unit> control_error(const Outcome& outcome) {
  return Result<Unit>::failure(fmt::format("WireGuard control error: {}", wireguard::to_string(outcome.error)));
}

}  // namespace

asio::awaitable<Result<Unit>> flush_tunnel_output(wireguard::PeerState& peer, UdpSocket& socket,
                                                  const Outcome& outcome) {
  if (outcome.kind == Outcome::Kind::error) co_return control_error(outcome);
  std::optional<std::vector<std::uint8_t>> queued;
  // An outcome that is neither an error nor a packet leaves this empty, so the call succeeds
  // without sending or asking for more.
  if (outcome.kind == Outcome::Kind::to_network) queued.emplace(outcome.packet.begin(), outcome.packet.end());

  PacketBuffer buffer{};
  while (queued) {
    if (auto error = co_await send_datagram(socket, *queued)) co_return Result<Unit>::failure(error.message());
    queued.reset();
    buffer.fill(0);
    // An empty datagram carries no input; it asks the peer state for its next queued packet.
    Outcome next = peer.decapsulate({}, buffer);
    switch (next.kind) {
      case Outcome::Kind::done:
        break;
      case Outcome::Kind::to_network:
        queued.emplace(next.packet.begin(), next.packet.end());
        break;
      case Outcome::Kind::error:
        co_return control_error(next);
      // Tunnel data is not expected here. It is logged and dropped, and since nothing is queued
      // the drain ends as a success.
      case Outcome::Kind::tunnel_ipv4:
      case Outcome::Kind::tunnel_ipv6:
        append_core_log(fmt::format("probe: unexpected queued WireGuard result: {}", wireguard::to_string(next)));
        break;
    }
  }
  co_return Unit{};
}

}  // namespace halvicor::probe
