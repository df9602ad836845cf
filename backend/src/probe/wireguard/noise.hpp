#pragma once

#include <chrono>
#include <optional>
#include <string_view>
#include <utility>

#include "probe/wireguard/crypto.hpp"

// The Noise_IKpsk2 steps that both ends of a WireGuard handshake share, plus
// the keys of its two MACs and the TAI64N timestamp.
namespace halvicor::probe::wireguard {

inline constexpr std::string_view kConstruction = "Noise_IKpsk2_25519_ChaChaPoly_BLAKE2s";
inline constexpr std::string_view kIdentifier = "WireGuard v1 zx2c4 Jason@zx2c4.com";
inline constexpr std::string_view kLabelMac1 = "mac1----";
inline constexpr std::string_view kLabelCookie = "cookie--";

inline Bytes as_bytes(std::string_view text) noexcept {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The chaining key and the running hash of one handshake.
class HandshakeState {
 public:
  // C = HASH(construction); H = HASH(HASH(C || identifier) || responder's static key).
  static HandshakeState start(const PublicKey& responder_static);

  void mix_hash(Bytes data);
  // C = KDF1(C, input).
  void mix_key(Bytes input);
  // (C, k) = KDF2(C, input); returns k.
  SecretKey mix_key_for_encryption(Bytes input);
  // (C, t, k) = KDF3(C, psk); H = HASH(H || t); returns k.
  SecretKey mix_preshared_key(const SecretKey& psk);

  // out = AEAD(k, 0, plaintext, H), then H = HASH(H || out).
  void encrypt_and_hash(const SecretKey& key, Bytes plaintext, std::span<std::uint8_t> out);
  [[nodiscard]] bool decrypt_and_hash(const SecretKey& key, Bytes ciphertext, std::span<std::uint8_t> out);

  // (first, second) = KDF2(C, empty): the initiator sends with first, the responder with second.
  [[nodiscard]] std::pair<SecretKey, SecretKey> split() const;

  [[nodiscard]] const Hash& hash() const noexcept { return hash_; }

 private:
  SecretKey chaining_key_;
  Hash hash_{};
};

// HASH(label || static public key): the keys of mac1 and of the cookie encryption.
Hash mac1_key(const PublicKey& receiver_static);
Hash cookie_key(const PublicKey& receiver_static);

// 8 bytes of seconds since 1970 plus 2^62 + 10, then 4 bytes of nanoseconds, big endian.
std::array<std::uint8_t, 12> tai64n(std::chrono::system_clock::time_point when);

}  // namespace halvicor::probe::wireguard
