#pragma once

#include <asio/awaitable.hpp>

#include "base/result.hpp"
#include "probe/udp_io.hpp"
#include "probe/wireguard/peer_state.hpp"

namespace halvicor::probe {

// Sends what an outcome of the peer state asks to send, then drains the peer
// state's queue. Fails with "WireGuard control error: {kind}" or the system's
// text of a failed send.
asio::awaitable<Result<Unit>> flush_tunnel_output(wireguard::PeerState& peer, UdpSocket& socket,
                                                  const wireguard::Outcome& outcome);

}  // namespace halvicor::probe
