/*
 * Measures one WireGuard endpoint by completing a real handshake with it and, when a tunnel
 * address is given, running an echo test through the new session. The public entry points move the
 * work onto its own strand, where the key texts are decoded and wiped before any address is used.
 * The addresses are then tried one after another, each with its own socket, junk burst and peer
 * state, and the first completed handshake decides the result. A timeout or failure on one address
 * is remembered while the loop goes on, and it shapes the answer only if no address completes.
 */
#include "probe/probe_endpoint.hpp"

#include <fmt/format.h>

#include <variant>

#include "log/core_log.hpp"
#include "probe/decode_key.hpp"
#include "probe/echo_test.hpp"
#include "probe/endpoint_addresses.hpp"
#include "probe/junk_plan.hpp"
#include "probe/tunnel_output.hpp"
#include "probe/wireguard/crypto.hpp"

namespace halvicor::probe {
namespace {

using asio::ip::udp;
using Clock = std::chrono::steady_clock;
using wireguard::Outcome;
using wireguard::PeerState;
using wireguard::SecretKey;

// The decoded keys, shared by the attempts on all addresses; preshared stays empty when the probe
// carries none.
struct Keys {
  SecretKey private_key;
  wireguard::PublicKey public_key{};
  std::optional<SecretKey> preshared;
};

// Stops at the first key that does not decode, in the order private, public, preshared, so the
// error text belongs to that key.
Result<Keys> decode_keys(const EndpointProbe& probe) {
  Keys keys;
  auto private_key = decode_key(probe.private_key);
  if (!private_key.ok()) return Result<Keys>::failure(private_key.error());
  keys.private_key = private_key.value();
  auto public_key = decode_key(probe.public_key);
  if (!public_key.ok()) return Result<Keys>::failure(public_key.error());
  // The public key goes through the same decoder as the secrets, so its 32 bytes are copied out
  // into the plain array that the peer state takes.
  std::copy_n(public_key.value().view().begin(), 32, keys.public_key.begin());
  if (probe.preshared_key) {
    auto preshared = decode_key(*probe.preshared_key);
    if (!preshared.ok()) return Result<Keys>::failure(preshared.error());
    keys.preshared = preshared.value();
  }
  return keys;
}

// How the handshake on one address ended.
struct TimedOut {};
// The text becomes the probe's error if no address completes a handshake or times out.
struct Failed {
  std::string text;
};
using AddressEnd = std::variant<Clock::duration, TimedOut, Failed>;

// Makes up to two attempts and gives each half of the budget: with 1500 ms, each listens for at
// most 750 ms. Send and receive errors end the address at once, while a rejected datagram does
// not.
asio::awaitable<AddressEnd> handshake(PeerState& peer, UdpSocket& socket, const std::string& address,
                                      Clock::duration budget) {
  const auto half = budget / 2;
  for (int attempt = 0; attempt < 2; ++attempt) {
    PacketBuffer out{};
    Outcome init = peer.format_handshake_initiation(out, attempt != 0);
    if (init.kind == Outcome::Kind::error) {
      co_return Failed{fmt::format("failed to build handshake: {}", wireguard::to_string(init.error))};
    }
    // With nothing to send there is nothing to wait for, so the attempt is used up without
    // listening.
    if (init.kind != Outcome::Kind::to_network) {
      append_core_log(fmt::format("probe: {} handshake init => {}", address, wireguard::to_string(init)));
      continue;
    }
    // Read before the send and anew in each attempt, so the measured time covers sending but not
    // the wait of an earlier attempt.
    const auto start = Clock::now();
    if (auto error = co_await send_datagram(socket, init.packet)) co_return Failed{error.message()};
    const auto deadline = start + half;

    // Keeps listening after a rejected or unexpected datagram. The time left is worked out again
    // each round from a fixed deadline, so a stream of such datagrams cannot prolong the attempt.
    for (;;) {
      auto left = time_left(deadline);
      if (left == Clock::duration::zero()) break;
      PacketBuffer datagram{};
      Received got = co_await receive_within(socket, datagram, left);
      if (got.timed_out) break;
      if (got.error) co_return Failed{got.error.message()};
      PacketBuffer reply{};
      Outcome answer = peer.decapsulate(std::span(datagram).first(got.size), reply);
      // An answer that must itself be sent marks the handshake as complete. A failed flush is
      // therefore just logged, and the returned time includes the flush.
      if (answer.kind == Outcome::Kind::to_network) {
        auto flushed = co_await flush_tunnel_output(peer, socket, answer);
        if (!flushed.ok()) {
          append_core_log(fmt::format("probe: {} post-handshake flush failed: {}", address, flushed.error()));
        }
        co_return Clock::now() - start;
      }
      // Leaves the receive loop, not the function: the next attempt starts at once, and after the
      // second attempt the address counts as timed out.
      if (answer.kind == Outcome::Kind::done) {
        append_core_log(fmt::format("probe: {} received WireGuard cookie; retrying", address));
        break;
      }
      if (answer.kind == Outcome::Kind::error) {
        append_core_log(
            fmt::format("probe: {} handshake response rejected: {}", address, wireguard::to_string(answer.error)));
      } else {
        append_core_log(
            fmt::format("probe: {} unexpected handshake result: {}", address, wireguard::to_string(answer)));
      }
    }
  }
  // Also reached when an attempt had nothing to send or was cut short by a cookie, not just when
  // the time ran out.
  co_return TimedOut{};
}

// Each step runs only if the one before succeeded, and the first error is returned. The wildcard
// address must be of the target's family, and port 0 lets the system pick one. Connecting limits
// reception to datagrams from the target and lets sends go without an address.
asio::error_code open_connected(UdpSocket& socket, const udp::endpoint& target) {
  asio::error_code error;
  socket.open(target.protocol(), error);
  if (!error) {
    auto any = target.address().is_v4() ? asio::ip::address(asio::ip::address_v4::any())
                                        : asio::ip::address(asio::ip::address_v6::any());
    socket.bind(udp::endpoint(any, 0), error);
  }
  if (!error) socket.connect(target, error);
  return error;
}

// Decodes the keys and wipes their texts, whether or not they decode.
Result<Keys> take_keys(EndpointProbe& probe) {
  // The result is kept aside unexamined, because the texts must be read before they are wiped and
  // wiped before a failure can return.
  auto keys = decode_keys(probe);
  wireguard::wipe(probe.private_key);
  if (probe.preshared_key) wireguard::wipe(*probe.preshared_key);
  return keys;
}

// Returns from inside the loop on the first completed handshake, so later addresses are not
// contacted. The socket belongs to one round and closes when the loop moves on.
asio::awaitable<Result<ProbeMeasurement>> probe_with_keys(EndpointProbe probe, Keys keys,
                                                          std::vector<asio::ip::udp::endpoint> addresses) {
  using R = Result<ProbeMeasurement>;
  std::optional<std::string> last_error;
  bool any_timed_out = false;
  for (const auto& target : addresses) {
    const std::string address = address_text(target);
    UdpSocket socket(co_await asio::this_coro::executor);
    if (auto error = open_connected(socket, target)) {
      last_error = error.message();
      continue;
    }
    // Sent once per address, ahead of both handshake attempts; the second attempt does not repeat
    // it.
    if (probe.junk) co_await send_junk(socket, read_junk_plan(*probe.junk));

    // A new peer state per address keeps a half-finished handshake from carrying over. Failure
    // here ends the whole probe, as none of the inputs depends on the address.
    auto created = PeerState::create(keys.private_key, keys.public_key, keys.preshared, wireguard::random_u32());
    if (!created.ok()) co_return R::failure(fmt::format("could not create WireGuard peer state: {}", created.error()));
    PeerState& peer = created.value();

    AddressEnd end = co_await handshake(peer, socket, address, probe.budget);
    if (std::holds_alternative<TimedOut>(end)) {
      any_timed_out = true;
      continue;
    }
    if (auto* failed = std::get_if<Failed>(&end)) {
      last_error = failed->text;
      continue;
    }

    const auto took = std::chrono::duration_cast<std::chrono::nanoseconds>(std::get<Clock::duration>(end));
    // Reported before the echo test starts, so the handshake time is out while the test still
    // runs. The reporter is moved out and cleared, which leaves nothing to report a second time.
    if (probe.reporter) {
      ProbeReporter reporter = std::move(*probe.reporter);
      probe.reporter.reset();
      reporter.report_handshake(took);
    }
    if (!probe.tunnel_ip) co_return ProbeMeasurement{took, std::nullopt, std::nullopt, ProbeStatus::complete};
    EchoOutcome echo = co_await run_echo_test(peer, socket, *probe.tunnel_ip, address);
    co_return ProbeMeasurement{took, echo.rtt, echo.loss, echo.status};
  }

  // A timeout outweighs errors: if one address times out and another refuses, the answer is a
  // successful result with the default status handshake_timeout, not a failure.
  if (any_timed_out) co_return ProbeMeasurement{};
  // The fallback text applies to an empty address list, since each round of the loop otherwise
  // records an error or a timeout, or returns.
  co_return R::failure(last_error.value_or("could not prepare endpoint probe"));
}

asio::awaitable<Result<ProbeMeasurement>> probe_endpoint_here(Runtime& runtime, EndpointProbe probe) {
  using R = Result<ProbeMeasurement>;
  // Keys are checked before the name lookup, so a bad key costs no traffic.
  auto keys = take_keys(probe);
  if (!keys.ok()) co_return R::failure(keys.error());
  auto addresses = co_await resolve_endpoint(runtime, probe.endpoint);
  if (!addresses.ok()) co_return R::failure(addresses.error());
  co_return co_await probe_with_keys(std::move(probe), std::move(keys).value(), std::move(addresses).value());
}

asio::awaitable<Result<ProbeMeasurement>> probe_addresses_here(EndpointProbe probe,
                                                               std::vector<asio::ip::udp::endpoint> addresses) {
  auto keys = take_keys(probe);
  if (!keys.ok()) co_return Result<ProbeMeasurement>::failure(keys.error());
  co_return co_await probe_with_keys(std::move(probe), std::move(keys).value(), std::move(addresses));
}

}  // namespace

// The runtime is held by reference across suspensions, so it must outlive the awaited probe.
asio::awaitable<Result<ProbeMeasurement>> probe_endpoint(Runtime& runtime, EndpointProbe probe) {
  co_return co_await on_own_strand(probe_endpoint_here(runtime, std::move(probe)));
}

asio::awaitable<Result<ProbeMeasurement>> probe_addresses(EndpointProbe probe,
                                                          std::vector<asio::ip::udp::endpoint> addresses) {
  co_return co_await on_own_strand(probe_addresses_here(std::move(probe), std::move(addresses)));
}

}  // namespace halvicor::probe
