#include "probe/echo_test.hpp"

#include <fmt/format.h>

#include "log/core_log.hpp"
#include "probe/echo_packet.hpp"
#include "probe/echo_target.hpp"
#include "probe/tunnel_output.hpp"
#include "probe/wireguard/crypto.hpp"

namespace halvicor::probe {
namespace {

using Clock = EchoTally::Clock;
using wireguard::Outcome;

// Counts a reply once for a request that was sent; logs anything else.
void take_ipv4(EchoTally& tally, std::span<const std::uint8_t> packet, std::string_view address) {
  const EchoReply reply = tally.take_reply(packet, Clock::now());
  switch (reply.kind) {
    case EchoReply::Kind::counted:
      return;
    case EchoReply::Kind::not_this_echo:
      append_core_log(
          fmt::format("data-plane {}: got a V4 packet that was not this echo (len={})", address, packet.size()));
      return;
    case EchoReply::Kind::unexpected:
      append_core_log(fmt::format("data-plane {}: duplicate or unexpected echo seq={}", address, reply.sequence));
      return;
  }
}

// Reads and tallies datagrams until `deadline`, or until every request sent so
// far has its reply when `until_all_answered`; false once receiving failed.
asio::awaitable<bool> take_replies_until(EchoTally& tally, wireguard::PeerState& peer, UdpSocket& socket,
                                         std::string_view address, Clock::time_point deadline,
                                         bool until_all_answered) {
  while (!until_all_answered || !tally.all_answered()) {
    auto left = time_left(deadline);
    if (left == Clock::duration::zero()) break;
    PacketBuffer datagram{};
    Received got = co_await receive_within(socket, datagram, left);
    if (got.timed_out) break;
    if (got.error) {
      append_core_log(fmt::format("data-plane {}: recv error: {}", address, got.error.message()));
      co_return false;
    }
    tally.note_received();
    PacketBuffer plain{};
    Outcome opened = peer.decapsulate(std::span(datagram).first(got.size), plain);
    if (opened.kind == Outcome::Kind::error) {
      append_core_log(fmt::format("data-plane {}: decapsulate error: {}", address, wireguard::to_string(opened.error)));
    } else if (opened.kind == Outcome::Kind::tunnel_ipv4) {
      take_ipv4(tally, opened.packet, address);
    } else {
      auto flushed = co_await flush_tunnel_output(peer, socket, opened);
      if (!flushed.ok()) {
        append_core_log(fmt::format("data-plane {}: control flush failed: {}", address, flushed.error()));
      }
    }
  }
  co_return true;
}

// Sends the five requests 50 ms apart, each gap counted from when its request
// was handed to the socket, so that the sends' own time does not stretch a
// probe beyond its pacing. Replies that arrive in the gaps are taken at once,
// so that a round-trip time does not include the later sends.
asio::awaitable<bool> send_requests(EchoTally& tally, wireguard::PeerState& peer, UdpSocket& socket,
                                    asio::ip::address_v4 source, std::string_view address) {
  const auto target = echo_target();
  bool receiving = true;
  for (int n = 0; n < kEchoCount; ++n) {
    const auto sequence = static_cast<std::uint16_t>(n);
    auto request = build_icmp_probe(source, target, tally.identifier(), sequence);
    PacketBuffer buffer{};
    Outcome sealed = peer.encapsulate(request, buffer);
    if (sealed.kind != Outcome::Kind::to_network) {
      append_core_log(fmt::format("data-plane {}: seq={} encapsulate => {}", address, n, wireguard::to_string(sealed)));
      continue;
    }
    auto sent_at = Clock::now();
    if (auto error = co_await send_datagram(socket, sealed.packet)) {
      append_core_log(fmt::format("data-plane {}: seq={} send failed: {}", address, n, error.message()));
      continue;
    }
    tally.note_sent(sequence, sent_at);
    if (n == kEchoCount - 1) break;
    const auto gap_end = sent_at + kEchoSpacing;
    if (receiving) receiving = co_await take_replies_until(tally, peer, socket, address, gap_end, false);
    if (!receiving) co_await sleep_for(time_left(gap_end));
  }
  co_return receiving;
}

}  // namespace

asio::awaitable<EchoOutcome> run_echo_test(wireguard::PeerState& peer, UdpSocket& socket, std::string_view tunnel_ip,
                                           std::string_view address) {
  asio::error_code bad;
  auto source = asio::ip::make_address_v4(std::string(tunnel_ip), bad);
  if (bad) {
    append_core_log(fmt::format("data-plane {}: bad tunnel_ip {}", address, tunnel_ip));
    co_return EchoOutcome{};
  }

  EchoTally tally(static_cast<std::uint16_t>(wireguard::random_u32() & 0xFFFF));
  const bool receiving = co_await send_requests(tally, peer, socket, source, address);
  if (tally.sent() == 0) co_return EchoOutcome{};

  if (receiving) co_await take_replies_until(tally, peer, socket, address, Clock::now() + kEchoWait, true);
  append_core_log(fmt::format("data-plane {}: sent={} received={} valid={}", address, tally.sent(), tally.received(),
                              tally.valid()));
  co_return tally.outcome();
}

}  // namespace halvicor::probe
