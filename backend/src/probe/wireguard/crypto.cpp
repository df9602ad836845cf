/*
 * Supplies the cryptographic primitives of the WireGuard handshake: hashes and MACs come from
 * OpenSSL, while key agreement, authenticated encryption, randomness and comparison come from
 * libsodium. Library failures and undersized output buffers end in a panic. A ciphertext that does
 * not authenticate, or a public key that gives no usable secret, is reported through the return
 * value, so callers must check it. The libsodium functions that depend on initialisation make sure
 * of it first.
 */
#include "probe/wireguard/crypto.hpp"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <sodium.h>

#include <memory>

#include "app/panic.hpp"

namespace halvicor::probe::wireguard {
namespace {

// The static runs sodium_init once, even with several threads arriving together. It returns 0 on
// first use and 1 if already initialised, so only a negative value is a failure.
void ensure_sodium() {
  static const bool ready = sodium_init() >= 0;
  if (!ready) panic("libsodium could not be initialised");
}

// One deleter for four OpenSSL types; the pointer type picks the matching free function.
struct MdFree {
  void operator()(EVP_MD* md) const noexcept { EVP_MD_free(md); }
  void operator()(EVP_MD_CTX* ctx) const noexcept { EVP_MD_CTX_free(ctx); }
  void operator()(EVP_MAC* mac) const noexcept { EVP_MAC_free(mac); }
  void operator()(EVP_MAC_CTX* ctx) const noexcept { EVP_MAC_CTX_free(ctx); }
};

// Fetched once and kept until the process ends, so callers borrow the pointer and must not free
// it.
const EVP_MD* blake2s_md() {
  static const std::unique_ptr<EVP_MD, MdFree> md(EVP_MD_fetch(nullptr, "BLAKE2S-256", nullptr));
  if (!md) panic("OpenSSL has no BLAKE2S-256");
  return md.get();
}

// The caller owns the result; both callers keep it in a static, so the lookup by name happens once
// per algorithm.
EVP_MAC* fetch_mac(const char* name) {
  EVP_MAC* mac = EVP_MAC_fetch(nullptr, name, nullptr);
  if (mac == nullptr) panic(std::string("OpenSSL has no MAC ") + name);
  return mac;
}

// Feeds the parts as one stream, so {a, b} gives the same MAC as their concatenation. N must equal
// the length the MAC produces, or the check on the written size panics.
template <std::size_t N>
std::array<std::uint8_t, N> run_mac(EVP_MAC* mac, Bytes key, const OSSL_PARAM* params,
                                    std::initializer_list<Bytes> parts) {
  std::unique_ptr<EVP_MAC_CTX, MdFree> ctx(EVP_MAC_CTX_new(mac));
  std::array<std::uint8_t, N> out{};
  std::size_t written = 0;
  // Once a step fails, ok stays false and the later calls are skipped, so a null context is not
  // touched.
  bool ok = ctx && EVP_MAC_init(ctx.get(), key.data(), key.size(), params) == 1;
  for (Bytes part : parts) ok = ok && EVP_MAC_update(ctx.get(), part.data(), part.size()) == 1;
  ok = ok && EVP_MAC_final(ctx.get(), out.data(), &written, out.size()) == 1 && written == N;
  if (!ok) panic("BLAKE2s MAC computation failed");
  return out;
}

// Four zero bytes, then the counter with its lowest byte first: 258 (0x0102) puts 2 in byte 4 and
// 1 in byte 5.
std::array<std::uint8_t, 12> counter_nonce(std::uint64_t counter) {
  std::array<std::uint8_t, 12> nonce{};
  for (int i = 0; i < 8; ++i) nonce[4 + i] = static_cast<std::uint8_t>(counter >> (8 * i));
  return nonce;
}

// libsodium gets a bare pointer and cannot see how much room there is, so the size is checked
// before it writes.
void require_size(std::size_t have, std::size_t need) {
  if (have < need) panic("AEAD output buffer too small");
}

}  // namespace

// Part boundaries do not enter the hash; callers that need them kept apart must encode them in the
// data.
Hash blake2s(std::initializer_list<Bytes> parts) {
  std::unique_ptr<EVP_MD_CTX, MdFree> ctx(EVP_MD_CTX_new());
  Hash out{};
  unsigned int written = 0;
  bool ok = ctx && EVP_DigestInit_ex2(ctx.get(), blake2s_md(), nullptr) == 1;
  for (Bytes part : parts) ok = ok && EVP_DigestUpdate(ctx.get(), part.data(), part.size()) == 1;
  ok = ok && EVP_DigestFinal_ex(ctx.get(), out.data(), &written) == 1 && written == out.size();
  if (!ok) panic("BLAKE2s computation failed");
  return out;
}

Hash hmac_blake2s(Bytes key, std::initializer_list<Bytes> parts) {
  static const std::unique_ptr<EVP_MAC, MdFree> hmac(fetch_mac("HMAC"));
  // The parameter list points at this array without copying it, so it must live until run_mac
  // returns. The length 0 tells OpenSSL to measure the text itself.
  char digest[] = "BLAKE2S-256";
  const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                               OSSL_PARAM_construct_end()};
  return run_mac<32>(hmac.get(), key, params, parts);
}

// Uses BLAKE2s's built-in key input, not HMAC. The output size takes part in the computation, so
// these 16 bytes differ from the first half of a 32-byte MAC.
Mac keyed_blake2s_128(Bytes key, Bytes data) {
  static const std::unique_ptr<EVP_MAC, MdFree> blake2smac(fetch_mac("BLAKE2SMAC"));
  std::size_t size = 16;
  const OSSL_PARAM params[] = {OSSL_PARAM_construct_size_t(OSSL_MAC_PARAM_SIZE, &size), OSSL_PARAM_construct_end()};
  return run_mac<16>(blake2smac.get(), key, params, {data});
}

std::optional<SecretKey> x25519(const SecretKey& private_key, const PublicKey& public_key) {
  ensure_sodium();
  SecretKey shared;
  // libsodium refuses an all-zero result, which a low-order public key produces.
  if (crypto_scalarmult(shared.writable().data(), private_key.view().data(), public_key.data()) != 0) {
    return std::nullopt;
  }
  return shared;
}

PublicKey x25519_public(const SecretKey& private_key) {
  ensure_sodium();
  PublicKey out{};
  if (crypto_scalarmult_base(out.data(), private_key.view().data()) != 0) panic("X25519 base multiplication failed");
  return out;
}

// The bytes are stored as drawn; X25519 clamps the scalar itself when it multiplies.
SecretKey random_private_key() {
  SecretKey key;
  random_bytes(key.writable());
  return key;
}

// Writes the ciphertext with the tag behind it, so an empty plaintext still yields a full tag. A
// counter must not be used twice with the same key, since the nonce is made from it alone.
void aead_seal(const SecretKey& key, std::uint64_t counter, Bytes plaintext, Bytes aad, std::span<std::uint8_t> out) {
  ensure_sodium();
  require_size(out.size(), plaintext.size() + kAeadTagSize);
  auto nonce = counter_nonce(counter);
  crypto_aead_chacha20poly1305_ietf_encrypt(out.data(), nullptr, plaintext.data(), plaintext.size(), aad.data(),
                                            aad.size(), nullptr, nonce.data(), key.view().data());
}

bool aead_open(const SecretKey& key, std::uint64_t counter, Bytes ciphertext, Bytes aad, std::span<std::uint8_t> out) {
  ensure_sodium();
  // Must precede the subtraction below, which would wrap for input shorter than a tag. Input of
  // exactly one tag opens to an empty plaintext.
  if (ciphertext.size() < kAeadTagSize) return false;
  require_size(out.size(), ciphertext.size() - kAeadTagSize);
  auto nonce = counter_nonce(counter);
  return crypto_aead_chacha20poly1305_ietf_decrypt(out.data(), nullptr, nullptr, ciphertext.data(), ciphertext.size(),
                                                   aad.data(), aad.size(), nonce.data(), key.view().data()) == 0;
}

// Here the caller supplies the whole nonce, long enough to be drawn at random. Key and nonce are
// plain views, so their sizes are checked at run time.
void xaead_seal(Bytes key, Bytes nonce, Bytes plaintext, Bytes aad, std::span<std::uint8_t> out) {
  ensure_sodium();
  if (key.size() != crypto_aead_xchacha20poly1305_ietf_KEYBYTES || nonce.size() != kXNonceSize) {
    panic("XChaCha20-Poly1305 key or nonce of the wrong size");
  }
  require_size(out.size(), plaintext.size() + kAeadTagSize);
  crypto_aead_xchacha20poly1305_ietf_encrypt(out.data(), nullptr, plaintext.data(), plaintext.size(), aad.data(),
                                             aad.size(), nullptr, nonce.data(), key.data());
}

bool xaead_open(Bytes key, Bytes nonce, Bytes ciphertext, Bytes aad, std::span<std::uint8_t> out) {
  ensure_sodium();
  // Wrong sizes count as a failed open here, whereas xaead_seal panics on them.
  if (key.size() != crypto_aead_xchacha20poly1305_ietf_KEYBYTES || nonce.size() != kXNonceSize ||
      ciphertext.size() < kAeadTagSize) {
    return false;
  }
  require_size(out.size(), ciphertext.size() - kAeadTagSize);
  return crypto_aead_xchacha20poly1305_ietf_decrypt(out.data(), nullptr, nullptr, ciphertext.data(), ciphertext.size(),
                                                    aad.data(), aad.size(), nonce.data(), key.data()) == 0;
}

void random_bytes(std::span<std::uint8_t> out) {
  ensure_sodium();
  randombytes_buf(out.data(), out.size());
}

std::uint32_t random_u32() {
  ensure_sodium();
  return randombytes_random();
}

// Different lengths return at once, so only the contents are compared in constant time. The size
// check also keeps the comparison from reading past the shorter view.
bool equal_in_constant_time(Bytes a, Bytes b) noexcept {
  return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace halvicor::probe::wireguard
