/*
 * Keeps the two running values of a handshake, the chaining key and the transcript hash, and
 * derives keys from them. Every mix step replaces at least one of the two, so both ends must
 * perform the same steps in the same order or their next AEAD tag fails to verify.
 */
#include "probe/wireguard/noise.hpp"

namespace halvicor::probe::wireguard {
namespace {

// WireGuard's KDF_n: t0 = HMAC(C, input), t_i = HMAC(t0, t_{i-1} || i).
template <std::size_t N>
std::array<SecretKey, N> kdf(const SecretKey& chaining_key, Bytes input) {
  static_assert(N >= 1 && N <= 3);
  SecretKey t0(hmac_blake2s(chaining_key.view(), {input}));
  std::array<SecretKey, N> out;
  Hash previous{};
  for (std::size_t i = 0; i < N; ++i) {
    const std::uint8_t counter = static_cast<std::uint8_t>(i + 1);
    // The first round has no previous output and must pass an empty span; the 32 zero bytes in
    // previous would give a different HMAC.
    Bytes prior = i == 0 ? Bytes{} : Bytes{previous};
    previous = hmac_blake2s(t0.view(), {prior, Bytes{&counter, 1}});
    out[i] = SecretKey(previous);
  }
  // It still holds a copy of the last output key.
  wipe(previous);
  return out;
}

}  // namespace

HandshakeState HandshakeState::start(const PublicKey& responder_static) {
  HandshakeState state;
  Hash construction = blake2s({as_bytes(kConstruction)});
  state.chaining_key_ = SecretKey(construction);
  state.hash_ = blake2s({construction, as_bytes(kIdentifier)});
  state.mix_hash(responder_static);
  return state;
}

void HandshakeState::mix_hash(Bytes data) { hash_ = blake2s({hash_, data}); }

void HandshakeState::mix_key(Bytes input) { chaining_key_ = kdf<1>(chaining_key_, input)[0]; }

SecretKey HandshakeState::mix_key_for_encryption(Bytes input) {
  auto [next, key] = kdf<2>(chaining_key_, input);
  chaining_key_ = next;
  return key;
}

SecretKey HandshakeState::mix_preshared_key(const SecretKey& psk) {
  auto [next, tau, key] = kdf<3>(chaining_key_, psk.view());
  chaining_key_ = next;
  // Hashing the middle output ties the transcript to the preshared key as well.
  mix_hash(tau.view());
  return key;
}

void HandshakeState::encrypt_and_hash(const SecretKey& key, Bytes plaintext, std::span<std::uint8_t> out) {
  // The counter is fixed at 0, so a key may seal only one message; derive a new one before each
  // call. The hash serves as associated data in its state before this ciphertext is mixed in.
  aead_seal(key, 0, plaintext, hash_, out);
  mix_hash(out.first(plaintext.size() + kAeadTagSize));
}

bool HandshakeState::decrypt_and_hash(const SecretKey& key, Bytes ciphertext, std::span<std::uint8_t> out) {
  // A failed tag leaves the hash as it was. On success the ciphertext is mixed in, not the
  // plaintext, to match encrypt_and_hash.
  if (!aead_open(key, 0, ciphertext, hash_, out)) return false;
  mix_hash(ciphertext);
  return true;
}

std::pair<SecretKey, SecretKey> HandshakeState::split() const {
  auto [first, second] = kdf<2>(chaining_key_, {});
  return {first, second};
}

Hash mac1_key(const PublicKey& receiver_static) { return blake2s({as_bytes(kLabelMac1), receiver_static}); }

Hash cookie_key(const PublicKey& receiver_static) { return blake2s({as_bytes(kLabelCookie), receiver_static}); }

std::array<std::uint8_t, 12> tai64n(std::chrono::system_clock::time_point when) {
  using namespace std::chrono;
  auto since_epoch = when.time_since_epoch();
  // A time before 1970 becomes 0, since a negative count would wrap in the unsigned cast below.
  if (since_epoch.count() < 0) since_epoch = {};
  auto secs = duration_cast<seconds>(since_epoch);
  auto nanos = duration_cast<nanoseconds>(since_epoch - secs);
  // One second after the epoch gives 2^62 + 11, written as 40 00 00 00 00 00 00 0B.
  std::uint64_t label = (std::uint64_t{1} << 62) + 10 + static_cast<std::uint64_t>(secs.count());
  auto n = static_cast<std::uint32_t>(nanos.count());
  std::array<std::uint8_t, 12> out{};
  // Big endian makes a bytewise comparison of two labels follow their order in time.
  for (int i = 0; i < 8; ++i) out[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(label >> (56 - 8 * i));
  for (int i = 0; i < 4; ++i) out[static_cast<std::size_t>(8 + i)] = static_cast<std::uint8_t>(n >> (24 - 8 * i));
  return out;
}

}  // namespace halvicor::probe::wireguard
