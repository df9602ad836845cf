/*
 * Runs the initiator's handshake and the transport traffic with one peer, writing each result into
 * the caller's buffer. An initiation fills pending_, and a verified response turns that into
 * session_ and clears it. A cookie reply is taken only while pending_ is set and affects later
 * initiations. Packets offered before a session wait in queued_ until calls of decapsulate with an
 * empty datagram drain them one by one. Received messages change state only after their tag
 * verifies. Nothing here locks, so calls on one object must not overlap.
 */
#include "probe/wireguard/peer_state.hpp"

#include <algorithm>

#include "probe/wireguard/messages.hpp"

namespace halvicor::probe::wireguard {
namespace {

using Clock = std::chrono::steady_clock;

void copy_into(std::span<std::uint8_t> out, std::size_t at, Bytes data) {
  std::copy(data.begin(), data.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
}

std::uint16_t get_u16be(Bytes in, std::size_t at) { return static_cast<std::uint16_t>((in[at] << 8) | in[at + 1]); }

// Reads the IP packet out of a decrypted payload, dropping the padding.
Outcome tunnel_packet(std::span<const std::uint8_t> plain) {
  const unsigned version = plain[0] >> 4;
  if (version == 4 && plain.size() >= 20) {
    // The IPv4 total length includes the header, so an 84-byte packet padded to 96 comes out as 84
    // bytes.
    std::size_t total = get_u16be(plain, 2);
    if (total < 20 || total > plain.size()) return Outcome::failed(ErrorKind::invalid_packet);
    asio::ip::address_v4::bytes_type source{};
    std::copy_n(plain.begin() + 12, source.size(), source.begin());
    return {Outcome::Kind::tunnel_ipv4, {}, plain.first(total), asio::ip::address_v4(source)};
  }
  if (version == 6 && plain.size() >= 40) {
    // The IPv6 length field leaves out the fixed 40-byte header: a field of 64 means 104 bytes in
    // all.
    std::size_t total = 40 + std::size_t{get_u16be(plain, 4)};
    if (total > plain.size()) return Outcome::failed(ErrorKind::invalid_packet);
    asio::ip::address_v6::bytes_type source{};
    std::copy_n(plain.begin() + 8, source.size(), source.begin());
    return {Outcome::Kind::tunnel_ipv6, {}, plain.first(total), asio::ip::address_v6(source)};
  }
  return Outcome::failed(ErrorKind::invalid_packet);
}

}  // namespace

Result<PeerState> PeerState::create(const SecretKey& local_private, const PublicKey& peer_public,
                                    const std::optional<SecretKey>& preshared, std::uint32_t local_index) {
  // Both keys are static, so this secret is computed once and reused by each initiation.
  auto shared = x25519(local_private, peer_public);
  if (!shared) return Result<PeerState>::failure("the peer's public key is a low-order point");
  PeerState peer;
  peer.local_private_ = local_private;
  peer.local_public_ = x25519_public(local_private);
  peer.peer_public_ = peer_public;
  if (preshared) peer.preshared_ = *preshared;
  peer.static_shared_ = *shared;
  peer.local_index_ = local_index;
  peer.peer_mac1_key_ = mac1_key(peer_public);
  peer.own_mac1_key_ = mac1_key(peer.local_public_);
  peer.peer_cookie_key_ = cookie_key(peer_public);
  return peer;
}

Outcome PeerState::format_handshake_initiation(std::span<std::uint8_t> out, bool force_resend) {
  if (out.size() < initiation::size) return Outcome::failed(ErrorKind::destination_buffer_too_small);
  const auto now = Clock::now();
  // With an initiation sent 3 seconds ago nothing is written; from 5 seconds on a new one is. The
  // steady clock keeps this independent of wall clock changes.
  if (pending_ && !force_resend && now - pending_->sent_at < kRekeyTimeout) return Outcome::nothing();

  // Built aside, so an early return leaves the earlier pending handshake in place.
  Pending next{HandshakeState::start(peer_public_), random_private_key(), {}, now};
  HandshakeState& hs = next.state;
  const PublicKey ephemeral = x25519_public(next.ephemeral_private);
  auto ephemeral_shared = x25519(next.ephemeral_private, peer_public_);
  if (!ephemeral_shared) return Outcome::failed(ErrorKind::wrong_key);

  put_header(out, MessageType::initiation);
  put_u32le(out, initiation::sender, local_index_);
  copy_into(out, initiation::ephemeral, ephemeral);
  hs.mix_key(ephemeral);
  hs.mix_hash(ephemeral);
  SecretKey key = hs.mix_key_for_encryption(ephemeral_shared->view());
  hs.encrypt_and_hash(key, local_public_, out.subspan(initiation::encrypted_static, 32 + kAeadTagSize));
  // The AEAD counter is 0 for both fields, so the timestamp needs a key of its own.
  key = hs.mix_key_for_encryption(static_shared_.view());
  hs.encrypt_and_hash(key, tai64n(std::chrono::system_clock::now()),
                      out.subspan(initiation::encrypted_timestamp, 12 + kAeadTagSize));

  // Covers the 116 bytes before it, so those fields must be final by now. The value is kept
  // because a cookie reply is authenticated against it.
  next.sent_mac1 = keyed_blake2s_128(peer_mac1_key_, out.first(initiation::mac1));
  copy_into(out, initiation::mac1, next.sent_mac1);
  Mac mac2{};
  if (cookie_ && now - cookie_->received_at < kCookieLifetime) {
    // mac2 covers mac1 too, hence the order. Without a fresh cookie the field stays zero.
    mac2 = keyed_blake2s_128(cookie_->value, out.first(initiation::mac2));
  }
  copy_into(out, initiation::mac2, mac2);

  // Replaces any earlier attempt, whose ephemeral key is gone from here on; a late response to it
  // no longer verifies.
  pending_ = std::move(next);
  return Outcome::send(out.first(initiation::size));
}

Outcome PeerState::decapsulate(std::span<const std::uint8_t> datagram, std::span<std::uint8_t> out) {
  if (datagram.empty()) {
    // One packet per call: the owner repeats the call until it gets nothing.
    if (!session_ || queued_.empty()) return Outcome::nothing();
    std::vector<std::uint8_t> packet = std::move(queued_.front());
    queued_.pop_front();
    return seal_transport(packet, out);
  }
  switch (message_type(datagram)) {
    case static_cast<std::uint8_t>(MessageType::response):
      return consume_response(datagram, out);
    case static_cast<std::uint8_t>(MessageType::cookie_reply):
      return consume_cookie_reply(datagram);
    case static_cast<std::uint8_t>(MessageType::transport):
      return consume_transport(datagram, out);
    case static_cast<std::uint8_t>(MessageType::initiation):
      // A known type, but this side only initiates, so it is unexpected rather than invalid.
      return Outcome::failed(ErrorKind::unexpected_packet);
    default:
      return Outcome::failed(ErrorKind::invalid_packet);
  }
}

Outcome PeerState::encapsulate(std::span<const std::uint8_t> packet, std::span<std::uint8_t> out) {
  if (session_) return seal_transport(packet, out);
  // A full queue drops its oldest packet: the 17th pushes out the 1st.
  if (queued_.size() >= kMaxQueued) queued_.pop_front();
  queued_.emplace_back(packet.begin(), packet.end());
  // Unforced, so a burst of packets yields one initiation per rekey timeout. The calls in between
  // return nothing although their packet was queued.
  return format_handshake_initiation(out, false);
}

Outcome PeerState::consume_response(std::span<const std::uint8_t> datagram, std::span<std::uint8_t> out) {
  // The cheap checks on size, index and mac1 come before the costly X25519 work.
  if (datagram.size() != response::size) return Outcome::failed(ErrorKind::invalid_packet);
  if (get_u32le(datagram, response::receiver) != local_index_) return Outcome::failed(ErrorKind::wrong_index);
  if (!pending_) return Outcome::failed(ErrorKind::unexpected_packet);
  Mac mac1 = keyed_blake2s_128(own_mac1_key_, datagram.first(response::mac1));
  if (!equal_in_constant_time(mac1, datagram.subspan(response::mac1, mac1.size()))) {
    return Outcome::failed(ErrorKind::invalid_mac);
  }

  // Work on a copy: a forged response must leave the pending handshake usable.
  HandshakeState hs = pending_->state;
  PublicKey remote_ephemeral{};
  std::copy_n(datagram.begin() + response::ephemeral, remote_ephemeral.size(), remote_ephemeral.begin());
  hs.mix_key(remote_ephemeral);
  hs.mix_hash(remote_ephemeral);
  auto ee = x25519(pending_->ephemeral_private, remote_ephemeral);
  auto se = x25519(local_private_, remote_ephemeral);
  if (!ee || !se) return Outcome::failed(ErrorKind::wrong_key);
  // The ephemeral secret goes in before the static one; swapping them would change the chaining
  // key and the tag would fail.
  hs.mix_key(ee->view());
  hs.mix_key(se->view());
  SecretKey key = hs.mix_preshared_key(preshared_);
  std::array<std::uint8_t, 1> nothing{};
  // The plaintext is empty, so the tag alone proves that both ends hold the same keys. A differing
  // preshared key shows up here as an invalid tag.
  if (!hs.decrypt_and_hash(key, datagram.subspan(response::encrypted_nothing, kAeadTagSize),
                           std::span(nothing).first(0))) {
    return Outcome::failed(ErrorKind::invalid_aead_tag);
  }

  auto [send_key, receive_key] = hs.split();
  // Replaces any older session. The send counter and replay window restart at zero, which is sound
  // only because the keys are new.
  session_ = Session{get_u32le(datagram, response::sender), send_key, receive_key, 0, {}};
  pending_.reset();
  // The initiator confirms the new session with a keepalive.
  return seal_transport({}, out);
}

Outcome PeerState::consume_cookie_reply(std::span<const std::uint8_t> datagram) {
  if (datagram.size() != cookie_reply::size) return Outcome::failed(ErrorKind::invalid_packet);
  if (get_u32le(datagram, cookie_reply::receiver) != local_index_) return Outcome::failed(ErrorKind::wrong_index);
  if (!pending_) return Outcome::failed(ErrorKind::unexpected_packet);
  Cookie cookie{{}, Clock::now()};
  // The mac1 of the latest initiation is the associated data, so a reply to an earlier one fails
  // here.
  if (!xaead_open(peer_cookie_key_, datagram.subspan(cookie_reply::nonce, kXNonceSize),
                  datagram.subspan(cookie_reply::encrypted_cookie), pending_->sent_mac1, cookie.value)) {
    return Outcome::failed(ErrorKind::invalid_aead_tag);
  }
  // Nothing is resent here; the next initiation uses the cookie for its mac2.
  cookie_ = cookie;
  return Outcome::nothing();
}

Outcome PeerState::consume_transport(std::span<const std::uint8_t> datagram, std::span<std::uint8_t> out) {
  if (datagram.size() < transport::min_size) return Outcome::failed(ErrorKind::invalid_packet);
  if (get_u32le(datagram, transport::receiver) != local_index_) return Outcome::failed(ErrorKind::wrong_index);
  if (!session_) return Outcome::failed(ErrorKind::no_current_session);
  const std::uint64_t counter = get_u64le(datagram, transport::counter);
  if (counter >= kRejectAfterMessages) return Outcome::failed(ErrorKind::connection_expired);
  // Checked before decryption to spare the work on duplicates, but recorded only once the tag has
  // verified.
  if (!session_->replay.may_accept(counter)) return Outcome::failed(ErrorKind::duplicate_counter);
  const std::size_t plain_size = datagram.size() - transport::min_size;
  // Even a keepalive needs one byte of room, so an empty buffer is refused.
  if (out.size() < std::max<std::size_t>(plain_size, 1))
    return Outcome::failed(ErrorKind::destination_buffer_too_small);
  if (!aead_open(session_->receive_key, counter, datagram.subspan(transport::data), {}, out.first(plain_size))) {
    return Outcome::failed(ErrorKind::invalid_aead_tag);
  }
  session_->replay.accept(counter);
  if (plain_size == 0) return Outcome::nothing();  // a keepalive
  return tunnel_packet(out.first(plain_size));
}

// Needs a session, which the callers make sure of. An empty plaintext makes a 32-byte keepalive.
Outcome PeerState::seal_transport(std::span<const std::uint8_t> plaintext, std::span<std::uint8_t> out) {
  // Rounds up to a multiple of 16: 84 becomes 96, for a message of 16 + 96 + 16 = 128 bytes, and 0
  // stays 0.
  const std::size_t padded = (plaintext.size() + 15) / 16 * 16;
  if (out.size() < transport::data + padded + kAeadTagSize) {
    return Outcome::failed(ErrorKind::destination_buffer_too_small);
  }
  if (session_->send_counter >= kRejectAfterMessages) return Outcome::failed(ErrorKind::connection_expired);
  // Taken after the size check, so a buffer that is too small uses up no counter. Each value must
  // serve one message only, as it is the nonce under send_key.
  const std::uint64_t counter = session_->send_counter++;
  std::vector<std::uint8_t> padded_plain(padded, 0);
  std::copy(plaintext.begin(), plaintext.end(), padded_plain.begin());
  put_header(out, MessageType::transport);
  put_u32le(out, transport::receiver, session_->remote_index);
  put_u64le(out, transport::counter, counter);
  aead_seal(session_->send_key, counter, padded_plain, {}, out.subspan(transport::data));
  // This copy holds the packet in the clear, so it is wiped before its memory is released.
  wipe(padded_plain);
  return Outcome::send(out.first(transport::data + padded + kAeadTagSize));
}

}  // namespace halvicor::probe::wireguard
