#include "support/wg_responder.hpp"

#include <sodium.h>

#include <algorithm>

#include "probe/wireguard/messages.hpp"

namespace halvicor::testing {

namespace wg = probe::wireguard;

namespace {

void put(Datagram& out, std::size_t at, Bytes data) {
  std::copy(data.begin(), data.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
}

Bytes slice(Bytes data, std::size_t at, std::size_t size) { return data.subspan(at, size); }

}  // namespace

WgResponder::WgResponder(const SecretKey& static_private, const PublicKey& initiator_public, Options opts)
    : options(std::move(opts)),
      static_private_(static_private),
      public_(wg::x25519_public(static_private)),
      initiator_public_(initiator_public),
      cookie_secret_(wg::random_private_key()) {}

std::optional<Datagram> WgResponder::receive(Bytes datagram, std::string_view source) {
  const auto type = wg::message_type(datagram);
  if (type == static_cast<std::uint8_t>(wg::MessageType::initiation)) return consume_initiation(datagram, source);
  if (type != static_cast<std::uint8_t>(wg::MessageType::transport) || !session_ ||
      datagram.size() < wg::transport::min_size) {
    last_rejection = "not a message for this responder";
    return std::nullopt;
  }
  std::uint64_t counter = wg::get_u64le(datagram, wg::transport::counter);
  if (!session_->replay.may_accept(counter)) {
    last_rejection = "replayed counter";
    return std::nullopt;
  }
  Datagram plain(datagram.size() - wg::transport::min_size + 1);
  if (!wg::aead_open(session_->receive_key, counter, datagram.subspan(wg::transport::data), {}, plain)) {
    last_rejection = "transport tag";
    return std::nullopt;
  }
  session_->replay.accept(counter);
  plain.pop_back();
  if (plain.empty()) {
    ++keepalives;
  } else {
    inbound.push_back(std::move(plain));
  }
  return std::nullopt;
}

std::optional<Datagram> WgResponder::consume_initiation(Bytes msg, std::string_view source) {
  namespace in = wg::initiation;
  if (msg.size() != in::size) return std::nullopt;
  auto mac1 = wg::keyed_blake2s_128(wg::mac1_key(public_), msg.first(in::mac1));
  if (!wg::equal_in_constant_time(mac1, slice(msg, in::mac1, 16))) {
    last_rejection = "mac1";
    return std::nullopt;
  }
  ++initiations;
  if (options.under_load) {
    auto cookie = wg::keyed_blake2s_128(cookie_secret_.view(), wg::as_bytes(source));
    auto mac2 = wg::keyed_blake2s_128(cookie, msg.first(in::mac2));
    if (options.refuse_every_mac2 || !wg::equal_in_constant_time(mac2, slice(msg, in::mac2, 16))) {
      return cookie_reply(msg, source);
    }
  }

  auto hs = wg::HandshakeState::start(public_);
  PublicKey initiator_ephemeral{};
  std::copy_n(msg.begin() + in::ephemeral, 32, initiator_ephemeral.begin());
  hs.mix_key(initiator_ephemeral);
  hs.mix_hash(initiator_ephemeral);
  auto es = wg::x25519(static_private_, initiator_ephemeral);
  SecretKey key = hs.mix_key_for_encryption(es->view());
  PublicKey initiator_static{};
  if (!hs.decrypt_and_hash(key, slice(msg, in::encrypted_static, 48), initiator_static) ||
      initiator_static != initiator_public_) {
    last_rejection = "unknown initiator";
    return std::nullopt;
  }
  auto ss = wg::x25519(static_private_, initiator_static);
  key = hs.mix_key_for_encryption(ss->view());
  std::array<std::uint8_t, 12> timestamp{};
  if (!hs.decrypt_and_hash(key, slice(msg, in::encrypted_timestamp, 28), timestamp)) {
    last_rejection = "timestamp tag";
    return std::nullopt;
  }
  if (timestamp <= last_timestamp_) {
    last_rejection = "replayed timestamp";
    return std::nullopt;
  }
  last_timestamp_ = timestamp;

  namespace re = wg::response;
  Datagram out(re::size, 0);
  wg::put_header(out, wg::MessageType::response);
  wg::put_u32le(out, re::sender, index_);
  std::uint32_t initiator_index = wg::get_u32le(msg, in::sender);
  wg::put_u32le(out, re::receiver, initiator_index);
  SecretKey ephemeral = wg::random_private_key();
  PublicKey ephemeral_public = wg::x25519_public(ephemeral);
  put(out, re::ephemeral, ephemeral_public);
  hs.mix_key(ephemeral_public);
  hs.mix_hash(ephemeral_public);
  hs.mix_key(wg::x25519(ephemeral, initiator_ephemeral)->view());
  hs.mix_key(wg::x25519(ephemeral, initiator_static)->view());
  key = hs.mix_preshared_key(options.preshared.value_or(SecretKey{}));
  hs.encrypt_and_hash(key, {}, std::span(out).subspan(re::encrypted_nothing, 16));
  put(out, re::mac1, wg::keyed_blake2s_128(wg::mac1_key(initiator_public_), std::span(out).first(re::mac1)));

  auto [initiator_send, initiator_receive] = hs.split();
  session_ = Session{initiator_index, initiator_receive, initiator_send, 0, {}};
  return out;
}

Datagram WgResponder::cookie_reply(Bytes msg, std::string_view source) {
  namespace cr = wg::cookie_reply;
  ++cookie_replies;
  auto cookie = wg::keyed_blake2s_128(cookie_secret_.view(), wg::as_bytes(source));
  Datagram out(cr::size, 0);
  wg::put_header(out, wg::MessageType::cookie_reply);
  wg::put_u32le(out, cr::receiver, wg::get_u32le(msg, wg::initiation::sender));
  std::span<std::uint8_t> nonce = std::span(out).subspan(cr::nonce, wg::kXNonceSize);
  wg::random_bytes(nonce);
  wg::xaead_seal(wg::cookie_key(public_), nonce, cookie, slice(msg, wg::initiation::mac1, 16),
                 std::span(out).subspan(cr::encrypted_cookie));
  return out;
}

Datagram WgResponder::seal(Bytes packet, std::optional<std::uint64_t> counter) {
  std::uint64_t n = counter ? *counter : session_->send_counter++;
  std::size_t padded = (packet.size() + 15) / 16 * 16;
  Datagram plain(packet.begin(), packet.end());
  plain.resize(padded, 0);
  Datagram out(wg::transport::data + padded + wg::kAeadTagSize, 0);
  wg::put_header(out, wg::MessageType::transport);
  wg::put_u32le(out, wg::transport::receiver, session_->initiator_index);
  wg::put_u64le(out, wg::transport::counter, n);
  wg::aead_seal(session_->send_key, n, plain, {}, std::span(out).subspan(wg::transport::data));
  return out;
}

std::string base64(Bytes bytes) {
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), bytes.data(), bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);
  return out;
}

}  // namespace halvicor::testing
