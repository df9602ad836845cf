// The initiator against a scripted responder built from the same primitives.
#include "probe/wireguard/peer_state.hpp"

#include <gtest/gtest.h>

#include "probe/wireguard/messages.hpp"
#include "support/wg_responder.hpp"

namespace halvicor::probe::wireguard {
namespace {

using testing::Datagram;
using testing::TestKeys;
using testing::WgResponder;
using Kind = Outcome::Kind;

// The copy owns its bytes, so it stays intact when a later call writes into the fixture's shared
// buffer.
Datagram to_vector(std::span<const std::uint8_t> bytes) { return {bytes.begin(), bytes.end()}; }

// A 28-byte IPv4 packet from `source` (ICMP, nothing else filled in).
Datagram ipv4_packet(std::array<std::uint8_t, 4> source) {
  // 20 bytes of header and 8 of ICMP. 0x45 is version 4 with five 32-bit header words, byte 3 the
  // low half of the total length, byte 9 the protocol, and bytes 12 to 15 the source address.
  Datagram p(28, 0);
  p[0] = 0x45;
  p[3] = 28;
  p[9] = 1;
  std::copy(source.begin(), source.end(), p.begin() + 12);
  return p;
}

class PeerStateTest : public ::testing::Test {
 protected:
  TestKeys client;
  TestKeys server;
  std::array<std::uint8_t, 2048> buffer{};

  // Each peer made here has the same index, 0x01020304, which stands on the wire as 4, 3, 2, 1.
  // The transport case further down spells those bytes out by hand.
  PeerState make_peer(std::optional<SecretKey> psk = std::nullopt) {
    auto peer = PeerState::create(client.private_key, server.public_key, psk, 0x01020304);
    EXPECT_TRUE(peer.ok());
    return std::move(peer).value();
  }

  WgResponder make_responder(WgResponder::Options options = {}) {
    return WgResponder(server.private_key, client.public_key, std::move(options));
  }

  Datagram initiation(PeerState& peer, bool force) {
    auto out = peer.format_handshake_initiation(buffer, force);
    EXPECT_EQ(out.kind, Kind::to_network) << to_string(out);
    return to_vector(out.packet);
  }

  // Runs a handshake to its end; returns the initiator's confirming datagram.
  Outcome complete(PeerState& peer, WgResponder& responder) {
    // The confirming datagram is returned but not delivered to the responder. A test that needs
    // the responder to see it must pass it on itself.
    auto response = responder.receive(initiation(peer, false));
    EXPECT_TRUE(response) << responder.last_rejection;
    return peer.decapsulate(*response, buffer);
  }
};

TEST_F(PeerStateTest, HandshakeEndsWithAKeepaliveThatConfirmsTheSession) {
  for (bool with_psk : {false, true}) {
    std::optional<SecretKey> psk;
    if (with_psk) psk = random_private_key();
    auto peer = make_peer(psk);
    auto responder = make_responder(WgResponder::with(false, false, psk));
    auto init = initiation(peer, false);
    EXPECT_EQ(init.size(), 148u);
    EXPECT_EQ(get_u32le(init, initiation::sender), 0x01020304u);
    // mac2 fills the last 16 of the 148 bytes and stays zero until a cookie reply has been taken
    // in.
    EXPECT_EQ(Datagram(init.begin() + 132, init.end()), Datagram(16, 0)) << "no cookie, no mac2";

    auto response = responder.receive(init);
    ASSERT_TRUE(response) << responder.last_rejection;
    auto confirm = peer.decapsulate(*response, buffer);
    ASSERT_EQ(confirm.kind, Kind::to_network) << to_string(confirm);
    // A 16-byte transport header, no payload and a 16-byte tag.
    EXPECT_EQ(confirm.packet.size(), 32u);
    EXPECT_TRUE(peer.has_session());
    responder.receive(confirm.packet);
    EXPECT_EQ(responder.keepalives, 1) << responder.last_rejection;
  }
}

// One peer takes all the bad datagrams before the good response. If any refusal dropped or altered
// the pending handshake, the final line would fail.
TEST_F(PeerStateTest, RefusedResponsesLeaveTheHandshakeUsable) {
  SecretKey psk = random_private_key();
  auto peer = make_peer(psk);
  auto wrong_psk = make_responder(WgResponder::with(false, false, random_private_key()));
  auto init = initiation(peer, false);
  // Both responders answer the same initiation, so the two responses belong to one handshake and
  // differ in the preshared key behind them.
  auto good_response = make_responder(WgResponder::with(false, false, psk)).receive(init);
  auto bad_psk_response = wrong_psk.receive(init);
  ASSERT_TRUE(good_response && bad_psk_response);

  struct Case {
    const char* name;
    Datagram datagram;
    std::string expected;
  } cases[] = {
      {"mac1 broken",
       [&] {
         auto d = *good_response;
         // In the 92-byte response mac1 takes bytes 60 to 75, so this flip spoils mac1 and leaves
         // the fields before it alone.
         d[70] ^= 1;
         return d;
       }(),
       "Err(InvalidMac)"},
      {"another receiver",
       [&] {
         auto d = *good_response;
         // Byte 8 starts the receiver index. The flip spoils mac1 as well, since mac1 covers that
         // byte, so expecting WrongIndex also pins the order: the index is checked before mac1.
         d[8] ^= 1;
         return d;
       }(),
       "Err(WrongIndex)"},
      {"truncated", Datagram(good_response->begin(), good_response->end() - 1), "Err(InvalidPacket)"},
      {"garbage", Datagram(92, 0xAB), "Err(InvalidPacket)"},
      {"initiation from the peer", init, "Err(UnexpectedPacket)"},
      {"transport before a session",
       Datagram{4, 0, 0, 0, 4, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       "Err(NoCurrentSession)"},
  };
  for (const auto& c : cases) EXPECT_EQ(to_string(peer.decapsulate(c.datagram, buffer)), c.expected) << c.name;
  // Preshared key mismatch: mac1 is fine, the empty payload does not decrypt.
  EXPECT_EQ(to_string(peer.decapsulate(*bad_psk_response, buffer)), "Err(InvalidAeadTag)");
  EXPECT_FALSE(peer.has_session());
  EXPECT_EQ(to_string(peer.decapsulate(*good_response, buffer)), "WriteToNetwork(32 bytes)");
}

TEST_F(PeerStateTest, CookieReplyIsCarriedAsMac2ByTheForcedReinitiation) {
  auto peer = make_peer();
  auto responder = make_responder(WgResponder::with(true));
  auto first = initiation(peer, false);
  auto cookie = responder.receive(first);
  ASSERT_TRUE(cookie);
  // Type 4 bytes, receiver index 4, nonce 24, sealed cookie 16 and tag 16.
  ASSERT_EQ(cookie->size(), 64u);
  EXPECT_EQ(to_string(peer.decapsulate(*cookie, buffer)), "Done");
  EXPECT_EQ(to_string(peer.decapsulate(*cookie, buffer)), "Done") << "a repeated cookie reply is harmless";

  // Unforced, the initiator waits for the rekey timeout.
  EXPECT_EQ(to_string(peer.format_handshake_initiation(buffer, false)), "Done");
  auto second = initiation(peer, true);
  // Bytes 8 to 39 of an initiation hold the ephemeral key.
  EXPECT_NE(Datagram(second.begin() + 8, second.begin() + 40), Datagram(first.begin() + 8, first.begin() + 40))
      << "a fresh ephemeral key";
  EXPECT_NE(Datagram(second.begin() + 132, second.end()), Datagram(16, 0));
  auto response = responder.receive(second);
  ASSERT_TRUE(response) << responder.last_rejection;
  EXPECT_EQ(response->size(), 92u);
  EXPECT_EQ(responder.cookie_replies, 1);
  EXPECT_EQ(peer.decapsulate(*response, buffer).kind, Kind::to_network);

  // A cookie reply sealed for another initiation's mac1 is refused.
  auto other = make_peer();
  // This peer has the same index as the first one, so the index cannot be what refuses the cookie.
  // The mac1 of its own initiation differs from the one the cookie was sealed for.
  initiation(other, false);
  EXPECT_EQ(to_string(other.decapsulate(*cookie, buffer)), "Err(InvalidAeadTag)");
}

TEST_F(PeerStateTest, TransportDataPassesOnceAndInsideTheWindow) {
  auto peer = make_peer();
  auto responder = make_responder();
  ASSERT_EQ(complete(peer, responder).kind, Kind::to_network);

  auto packet = ipv4_packet({10, 77, 0, 1});
  auto first = responder.seal(packet);
  auto out = peer.decapsulate(first, buffer);
  ASSERT_EQ(out.kind, Kind::tunnel_ipv4) << to_string(out);
  EXPECT_EQ(out.source.to_string(), "10.77.0.1");
  EXPECT_EQ(to_vector(out.packet), packet) << "padding removed";
  EXPECT_EQ(to_string(out), "WriteToTunnelV4(28 bytes from 10.77.0.1)");

  // The cases share one peer and build on each other, so their order matters. Counter 3 passes
  // after 5 because it is new and recent. Counter 5000 then moves the window on, and 7 is refused
  // for its age alone, as it was never received.
  struct Case {
    const char* name;
    Datagram datagram;
    std::string expected;
  } cases[] = {
      {"the same datagram again", first, "Err(DuplicateCounter)"},
      {"a later counter", responder.seal(packet, 5), "WriteToTunnelV4(28 bytes from 10.77.0.1)"},
      {"an earlier, unseen counter", responder.seal(packet, 3), "WriteToTunnelV4(28 bytes from 10.77.0.1)"},
      {"that one again", responder.seal(packet, 3), "Err(DuplicateCounter)"},
      {"a keepalive", responder.seal({}, 6), "Done"},
      {"far ahead", responder.seal(packet, 5000), "WriteToTunnelV4(28 bytes from 10.77.0.1)"},
      {"behind the window", responder.seal(packet, 7), "Err(DuplicateCounter)"},
      {"not an IP packet", responder.seal(Datagram(20, 0x11), 5001), "Err(InvalidPacket)"},
      {"length beyond the payload",
       [&] {
         auto p = packet;
         // The header now claims 200 bytes while the packet carries 28.
         p[3] = 200;
         return responder.seal(p, 5002);
       }(),
       "Err(InvalidPacket)"},
      {"forged tag",
       [&] {
         auto d = responder.seal(packet, 5003);
         // The flip hits the tag. The next case seals 5003 again and must pass, so a counter may
         // be marked as seen only after the tag has been verified.
         d.back() ^= 1;
         return d;
       }(),
       "Err(InvalidAeadTag)"},
      {"after a forged tag the counter is still free", responder.seal(packet, 5003),
       "WriteToTunnelV4(28 bytes from 10.77.0.1)"},
  };
  for (const auto& c : cases) EXPECT_EQ(to_string(peer.decapsulate(c.datagram, buffer)), c.expected) << c.name;
}

TEST_F(PeerStateTest, PacketsBeforeTheSessionWaitInTheQueue) {
  auto peer = make_peer();
  auto responder = make_responder();
  auto packet = ipv4_packet({10, 77, 0, 2});
  // Without a session the packet is kept and the caller gets an initiation to send in its place.
  auto first = peer.encapsulate(packet, buffer);
  ASSERT_EQ(first.kind, Kind::to_network);
  EXPECT_EQ(first.packet.size(), 148u) << "a handshake initiation instead";
  auto response = responder.receive(to_vector(first.packet));
  ASSERT_TRUE(response);
  auto confirm = peer.decapsulate(*response, buffer);
  responder.receive(confirm.packet);

  // An empty datagram asks for queued work. One call gives one sealed packet, and Done tells the
  // caller that the queue is empty.
  auto queued = peer.decapsulate({}, buffer);
  ASSERT_EQ(queued.kind, Kind::to_network);
  EXPECT_EQ(queued.packet.size(), 16u + 32u + 16u) << "padded to 16";
  responder.receive(queued.packet);
  ASSERT_EQ(responder.inbound.size(), 1u);
  // The responder keeps the payload as decrypted, so the 28-byte packet is compared with its
  // 32-byte padded form.
  Datagram padded = packet;
  padded.resize(32, 0);
  EXPECT_EQ(responder.inbound[0], padded);
  EXPECT_EQ(to_string(peer.decapsulate({}, buffer)), "Done");

  auto direct = peer.encapsulate(packet, buffer);
  ASSERT_EQ(direct.kind, Kind::to_network);
  EXPECT_EQ(get_u64le(direct.packet, transport::counter), 2u) << "keepalive 0, queued 1";
  // The sealed packet needs 64 bytes, 16 + 32 + 16, and 40 are offered.
  std::array<std::uint8_t, 40> small{};
  EXPECT_EQ(to_string(peer.encapsulate(packet, small)), "Err(DestinationBufferTooSmall)");
}

TEST(PeerStateCreate, RefusesALowOrderPeerKey) {
  TestKeys client;
  // The key is refused at creation, before any handshake message exists, so the failure comes as
  // an error text and not as an Outcome.
  auto peer = PeerState::create(client.private_key, PublicKey{}, std::nullopt, 1);
  ASSERT_FALSE(peer.ok());
  EXPECT_EQ(peer.error(), "the peer's public key is a low-order point");
}

}  // namespace
}  // namespace halvicor::probe::wireguard
