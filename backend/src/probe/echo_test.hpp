#pragma once

#include <asio/awaitable.hpp>
#include <chrono>
#include <string>
#include <string_view>

#include "probe/echo_tally.hpp"
#include "probe/udp_io.hpp"
#include "probe/wireguard/peer_state.hpp"

namespace halvicor::probe {

inline constexpr auto kEchoSpacing = std::chrono::milliseconds(50);
inline constexpr auto kEchoWait = std::chrono::milliseconds(1500);

// Five ICMP echo requests from `tunnel_ip` to echo_target() through the tunnel
// of a completed handshake, then one wait for their replies.
asio::awaitable<EchoOutcome> run_echo_test(wireguard::PeerState& peer, UdpSocket& socket, std::string_view tunnel_ip,
                                           std::string_view address);

}  // namespace halvicor::probe
