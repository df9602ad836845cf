// The prober's side of WireGuard talking to a real responder: the fuzzer
// chooses the steps and changes, truncates or replaces what the responder
// sends back, so the response, cookie and transport readers see both genuine
// and damaged datagrams in every state of the handshake.
#include <vector>

#include "fuzz_input.hpp"
#include "probe/wireguard/messages.hpp"
#include "probe/wireguard/peer_state.hpp"
#include "support/wg_responder.hpp"

namespace {

namespace wg = halvicor::probe::wireguard;
using halvicor::fuzz::fail;
using halvicor::fuzz::FuzzInput;
using halvicor::testing::Datagram;
using halvicor::testing::WgResponder;

wg::SecretKey key_from(std::uint8_t seed) {
  std::array<std::uint8_t, 32> bytes{};
  bytes.fill(seed);
  return wg::SecretKey(std::span<const std::uint8_t, 32>(bytes));
}

struct Exchange {
  FuzzInput& input;
  wg::PeerState& peer;
  WgResponder& responder;
  Datagram last_answer;  // the responder's latest datagram, to replay and damage

  // A buffer of the size the fuzzer picks, so that writing past it shows.
  std::vector<std::uint8_t> buffer() { return std::vector<std::uint8_t>(input.u16() % 2048); }

  void check_within(const wg::Outcome& outcome, const std::vector<std::uint8_t>& out) {
    if (outcome.packet.empty()) return;
    if (outcome.packet.data() < out.data() || outcome.packet.data() + outcome.packet.size() > out.data() + out.size()) {
      fail("an outcome's packet lies outside the caller's buffer");
    }
  }

  // What the peer sends goes to the responder; its answer is kept.
  void send(const wg::Outcome& outcome) {
    if (outcome.kind != wg::Outcome::Kind::to_network) return;
    if (auto answer = responder.receive(outcome.packet)) last_answer = std::move(*answer);
  }

  void deliver(const Datagram& datagram) {
    auto out = buffer();
    auto outcome = peer.decapsulate(datagram, out);
    check_within(outcome, out);
    send(outcome);
  }

  void step() {
    switch (input.byte() % 6) {
      case 0: {  // the latest answer with a few bytes changed
        Datagram changed = last_answer;
        for (auto flips = input.byte() % 4; flips > 0 && !changed.empty(); --flips) {
          changed[input.u16() % changed.size()] ^= static_cast<std::uint8_t>(input.byte() | 1);
        }
        deliver(changed);
        break;
      }
      case 1: {  // the latest answer cut short
        Datagram cut = last_answer;
        cut.resize(cut.empty() ? 0 : input.u16() % cut.size());
        deliver(cut);
        break;
      }
      case 2: {  // any bytes at all
        auto raw = input.sized_bytes();
        deliver(Datagram(raw.begin(), raw.end()));
        break;
      }
      case 3: {  // a genuine transport message, its counter chosen or next
        if (!responder.has_session()) break;
        auto payload = input.sized_bytes();
        std::optional<std::uint64_t> counter;
        if (input.byte() % 2 == 1) counter = input.u64();
        last_answer = responder.seal(payload, counter);
        deliver(last_answer);
        break;
      }
      case 4: {  // a packet into the tunnel: sealed, or queued behind a handshake
        auto out = buffer();
        auto outcome = peer.encapsulate(input.sized_bytes(), out);
        check_within(outcome, out);
        send(outcome);
        break;
      }
      default: {  // a new initiation, forced or not
        auto out = buffer();
        auto outcome = peer.format_handshake_initiation(out, input.byte() % 2 == 1);
        check_within(outcome, out);
        send(outcome);
      }
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const wg::SecretKey initiator_private = key_from(0x11);
  static const wg::SecretKey responder_private = key_from(0x22);
  static const wg::SecretKey preshared = key_from(0x33);
  static const wg::PublicKey initiator_public = wg::x25519_public(initiator_private);
  static const wg::PublicKey responder_public = wg::x25519_public(responder_private);

  FuzzInput input(data, size);
  const auto flags = input.byte();
  std::optional<wg::SecretKey> psk;
  if ((flags & 1) != 0) psk = preshared;
  auto peer = wg::PeerState::create(initiator_private, responder_public, psk, 0x0A0B0C0D);
  if (!peer.ok()) fail("the peer state refused a good key");
  WgResponder responder(responder_private, initiator_public,
                        WgResponder::with((flags & 2) != 0, (flags & 4) != 0, psk));

  Exchange exchange{input, peer.value(), responder, {}};
  std::vector<std::uint8_t> first(wg::initiation::size);
  exchange.send(peer.value().format_handshake_initiation(first, true));
  for (int steps = 0; steps < 64 && !input.empty(); ++steps) exchange.step();
  return 0;
}
