#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "probe/wireguard/secret.hpp"

// The primitives of the WireGuard protocol, each a thin wrapper over a library:
// libsodium for X25519, the two AEADs and randomness, OpenSSL 3 for BLAKE2s.
namespace halvicor::probe::wireguard {

using Bytes = std::span<const std::uint8_t>;
using Hash = std::array<std::uint8_t, 32>;
using Mac = std::array<std::uint8_t, 16>;
using PublicKey = std::array<std::uint8_t, 32>;

inline constexpr std::size_t kAeadTagSize = 16;
inline constexpr std::size_t kXNonceSize = 24;

// BLAKE2s-256 over the concatenation of the parts.
Hash blake2s(std::initializer_list<Bytes> parts);

// HMAC with BLAKE2s-256 as its hash.
Hash hmac_blake2s(Bytes key, std::initializer_list<Bytes> parts);

// Keyed BLAKE2s with a 16-byte output (keys of 16 or 32 bytes).
Mac keyed_blake2s_128(Bytes key, Bytes data);

// X25519. The shared secret is none when it is all zero (a low-order point).
std::optional<SecretKey> x25519(const SecretKey& private_key, const PublicKey& public_key);
PublicKey x25519_public(const SecretKey& private_key);
SecretKey random_private_key();

// ChaCha20-Poly1305 (IETF) with the nonce 4 zero bytes then the counter in little endian.
// `out` gets plaintext.size() + 16 bytes.
void aead_seal(const SecretKey& key, std::uint64_t counter, Bytes plaintext, Bytes aad, std::span<std::uint8_t> out);
// `out` gets ciphertext.size() - 16 bytes; false when the tag does not verify.
[[nodiscard]] bool aead_open(const SecretKey& key, std::uint64_t counter, Bytes ciphertext, Bytes aad,
                             std::span<std::uint8_t> out);

// XChaCha20-Poly1305 with a 24-byte nonce, for cookies.
void xaead_seal(Bytes key, Bytes nonce, Bytes plaintext, Bytes aad, std::span<std::uint8_t> out);
[[nodiscard]] bool xaead_open(Bytes key, Bytes nonce, Bytes ciphertext, Bytes aad, std::span<std::uint8_t> out);

// The operating system's random source.
void random_bytes(std::span<std::uint8_t> out);
std::uint32_t random_u32();

// Constant-time comparison of two equal-length byte ranges.
[[nodiscard]] bool equal_in_constant_time(Bytes a, Bytes b) noexcept;

}  // namespace halvicor::probe::wireguard
