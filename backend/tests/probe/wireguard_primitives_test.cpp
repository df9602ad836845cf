// Known answers for each library primitive in the form the WireGuard code calls it.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <sstream>

#include "probe/wireguard/crypto.hpp"
#include "probe/wireguard/noise.hpp"

namespace halvicor::probe::wireguard {
namespace {

// Each pair of digits gives one byte, so "0aff" becomes 0x0a, 0xff. The bound i + 1 < size keeps
// substr on whole pairs: an odd last digit is dropped and empty text gives an empty vector.
std::vector<std::uint8_t> hex(std::string_view text) {
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
    out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(text.substr(i, 2)), nullptr, 16)));
  }
  return out;
}

// The 02 width keeps the leading zero of small bytes (0x0a gives "0a"), so the result is two
// digits a byte and can be compared with the known answers as text.
template <class Range>
std::string to_hex(const Range& bytes) {
  std::string out;
  for (auto b : bytes) out += fmt::format("{:02x}", b);
  return out;
}

// Needs at least 64 hex digits: the span is given a length of 32 whatever the vector really holds.
SecretKey secret_from_hex(std::string_view text) {
  auto bytes = hex(text);
  return SecretKey(std::span<const std::uint8_t, 32>(bytes.data(), 32));
}

// Bytes 0x80 to 0x9f, 32 in all, used by both AEAD tests and as the secret in the printing test.
const std::string kKey80 = "808182838485868788898a8b8c8d8e8f909192939495969798999a9b9c9d9e9f";
const std::string kAad = "50515253c0c1c2c3c4c5c6c7";
const std::string kSunscreen =
    "Ladies and Gentlemen of the class of '99: If I could offer you only one tip for the future, sunscreen would be "
    "it.";

TEST(WireguardPrimitives, Blake2sAndItsMacs) {
  auto key = hex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
  EXPECT_EQ(to_hex(blake2s({})), "69217a3079908094e11121d042354a7c1f55b6482ca1a51e1b250dfd1ed0eef9");
  // Parts are hashed as one concatenation.
  EXPECT_EQ(to_hex(blake2s({as_bytes("a"), as_bytes("bc")})),
            "508c5e8c327c14e2e1a72ba34eeb452f37458b209ed63a294d999b4c86675982");
  // The message is "abc" split in two, the same text as in the keyed hashes below. HMAC and
  // BLAKE2s's own keyed mode are different constructions, so their results share no bytes even
  // under one key.
  EXPECT_EQ(to_hex(hmac_blake2s(key, {as_bytes("ab"), as_bytes("c")})),
            "82623be5bc0a391b24dce53e67d028eff92d586de0485ac37822e597d049c74f");
  EXPECT_EQ(to_hex(keyed_blake2s_128(key, as_bytes("abc"))), "61ba5f165c194692e09d12520cc4c74a");
  // BLAKE2s mixes the key length into its first block, so half the key gives an unrelated tag, not
  // a shortened one.
  EXPECT_EQ(to_hex(keyed_blake2s_128(std::span(key).first(16), as_bytes("abc"))), "75296c2d2c0f51210b383f386bc8b1ff");
}

TEST(WireguardPrimitives, HandshakeStartsFromTheProtocolConstants) {
  // HASH(construction) is the initial chaining key every WireGuard peer shares.
  EXPECT_EQ(to_hex(blake2s({as_bytes(kConstruction)})),
            "60e26daef327efc02ec335e2a025d2d016eb4206f87277f52d38d1988b78cd36");
  PublicKey zero{};
  // The opening hash covers a fixed 32-byte value followed by the peer's public key. A changed
  // protocol constant or the two parts in the other order would give another hash.
  auto expected = blake2s({hex("2211b361081ac566691243db458ad5322d9c6c662293e8b70ee19c65ba079ef3"), zero});
  EXPECT_EQ(HandshakeState::start(zero).hash(), expected);
}

TEST(WireguardPrimitives, X25519) {
  auto alice = secret_from_hex("7707424a079a42c75475c4f8a03391df5bd0a774af47a81c34a6d18b90bf13eb");
  auto bob = secret_from_hex("5dafade0eaed6963904de9d7bc9a6208e7f665b912b9747ce6c2049c571ebee6");
  EXPECT_EQ(to_hex(x25519_public(alice)), "8520f0098930a754748b7ddcb43ef75a0dbf3a0d26381af4eba4a98eaa9b4e6a");
  auto bob_public = x25519_public(bob);
  EXPECT_EQ(to_hex(bob_public), "de9edb7d7b7dc1b4d35b61c2ece435373f8343c85b78674dadfc7e146f882b4f");
  auto shared = x25519(alice, bob_public);
  // An assertion that ends the test, because the next line dereferences the optional.
  ASSERT_TRUE(shared);
  EXPECT_EQ(to_hex(shared->view()), "4a5d9d5ba4ce2de1728e3bf480350f25e07e21c947d19e3376f09b3c1e161742");
  // A low-order point gives an all-zero secret, which is refused.
  EXPECT_FALSE(x25519(alice, PublicKey{}));
}

TEST(WireguardPrimitives, ChaCha20Poly1305WithTheCounterNonce) {
  auto key = secret_from_hex(kKey80);
  auto aad = hex(kAad);
  std::string plain = "hello wireguard";
  // The output buffer is sized by the caller: 15 bytes of text plus the 16-byte tag, 31 in all.
  std::vector<std::uint8_t> sealed(plain.size() + 16);
  // All eight bytes of the counter differ, so writing it into the nonce in the wrong byte order
  // would change the ciphertext.
  aead_seal(key, 0x0706050403020100, as_bytes(plain), aad, sealed);
  EXPECT_EQ(to_hex(sealed), "6047679dca23033a058e432cd3a74c937691b52ac885f5748c70e0ceace1ed");

  std::vector<std::uint8_t> opened(plain.size());
  EXPECT_TRUE(aead_open(key, 0x0706050403020100, sealed, aad, opened));
  EXPECT_EQ(std::string(opened.begin(), opened.end()), plain);
  EXPECT_FALSE(aead_open(key, 0x0706050403020101, sealed, aad, opened)) << "another counter";
  // Byte 3 lies in the ciphertext, before the tag, so the refusal below shows that the tag covers
  // the data.
  sealed[3] ^= 1;
  EXPECT_FALSE(aead_open(key, 0x0706050403020100, sealed, aad, opened)) << "a flipped bit";

  std::vector<std::uint8_t> empty(16);
  aead_seal(key, 0, {}, {}, empty);  // a keepalive's tag
  EXPECT_EQ(to_hex(empty), "3ae5d3f2a376d317eaea5aef0215ba54");
}

TEST(WireguardPrimitives, XChaCha20Poly1305) {
  // Here the key is passed as plain bytes and the 24-byte nonce is given whole, where the cipher
  // above takes a SecretKey and a 64-bit counter.
  auto key = hex(kKey80);
  auto nonce = hex("404142434445464748494a4b4c4d4e4f5051525354555657");
  auto aad = hex(kAad);
  std::vector<std::uint8_t> sealed(kSunscreen.size() + 16);
  xaead_seal(key, nonce, as_bytes(kSunscreen), aad, sealed);
  EXPECT_EQ(to_hex(sealed),
            "bd6d179d3e83d43b9576579493c0e939572a1700252bfaccbed2902c21396cbb731c7f1b0b4aa6440bf3a82f4eda7e39ae64c6708"
            "c54c216cb96b72e1213b4522f8c9ba40db5d945b11b69b982c1bb9e3f3fac2bc369488f76b2383565d3fff921f9664c97637da976"
            "8812f615c68b13b52ec0875924c1c7987947deafd8780acf49");
  std::vector<std::uint8_t> opened(kSunscreen.size());
  EXPECT_TRUE(xaead_open(key, nonce, sealed, aad, opened));
  // Key, nonce and ciphertext are right and only the associated data is missing, which is enough
  // to fail the tag.
  EXPECT_FALSE(xaead_open(key, nonce, sealed, {}, opened));
}

TEST(WireguardPrimitives, Tai64n) {
  using namespace std::chrono;
  // Compiles only where system_clock ticks in nanoseconds, since a finer duration does not convert
  // implicitly to a coarser one.
  auto when = system_clock::time_point(seconds(1'700'000'000) + nanoseconds(123'456'789));
  // 1,700,000,000 is 0x6553f100. The label adds 2^62 and ten seconds, giving 0x400000006553f10a,
  // and then 123,456,789 ns as 0x075bcd15.
  EXPECT_EQ(to_hex(tai64n(when)), "400000006553f10a075bcd15");
  // Both fields are big-endian, so comparing the bytes from the left orders labels by time.
  EXPECT_LT(tai64n(when), tai64n(when + nanoseconds(1)));
}

TEST(WireguardPrimitives, SecretsNeverPrint) {
  auto key = secret_from_hex(kKey80);
  std::ostringstream out;
  out << key;
  EXPECT_EQ(out.str(), "[redacted]");
  EXPECT_EQ(fmt::format("{}", key), "[redacted]");
  // GoogleTest prints the raw bytes of a type it has no printer for, so a failed comparison of
  // keys would otherwise put the secret in the test log.
  EXPECT_EQ(::testing::PrintToString(key), "[redacted]");
}

}  // namespace
}  // namespace halvicor::probe::wireguard
