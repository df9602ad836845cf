/*
 * Reads minisign public keys and signature files and verifies messages with libsodium. Reading
 * checks the line layout and the exact decoded sizes, so the later steps can use fixed offsets and
 * lengths. Verification first compares key ids, then checks one signature over the message or its
 * hash and another over that signature plus the trusted comment. verify_minisign runs the whole
 * chain, while the separate steps let a caller judge the comment before it has the message.
 */
#include "update/minisign.hpp"

#include <fmt/format.h>
#include <sodium.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "base/base64.hpp"

namespace halvicor::update {
namespace {

constexpr std::string_view kUntrustedPrefix = "untrusted comment: ";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";
constexpr std::string_view kPlainAlgorithm = "Ed";
// Differs from the plain marker only in case, so the two must be compared exactly.
constexpr std::string_view kHashedAlgorithm = "ED";
constexpr std::size_t kAlgorithmBytes = 2;
// With libsodium's sizes this is 2 + 8 + 32 = 42 bytes; the signature line below is 2 + 8 + 64 =
// 74.
constexpr std::size_t kKeyLineBytes = kAlgorithmBytes + sizeof(KeyId) + crypto_sign_PUBLICKEYBYTES;
constexpr std::size_t kSignatureLineBytes = kAlgorithmBytes + sizeof(KeyId) + crypto_sign_BYTES;

using Check = Result<Unit>;

const char* const kMalformed = "the update signature is malformed";

// The file's lines without their line ends; trailing empty lines dropped.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    auto end = text.find('\n');
    auto line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

// A longer result is refused as well as a shorter one, so callers may copy from fixed positions
// without further checks.
std::optional<std::string> decode_exactly(std::string_view base64, std::size_t size) {
  auto bytes = decode_base64(base64);
  if (!bytes || bytes->size() != size) return std::nullopt;
  return bytes;
}

const unsigned char* bytes_of(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }

// libsodium takes no length for the signature and reads crypto_sign_BYTES from it, so the caller
// must pass that many. read_minisign_signature ensures this for both signatures it returns.
bool signature_holds(std::string_view signature, std::string_view message, const MinisignKey& key) {
  return crypto_sign_verify_detached(bytes_of(signature), bytes_of(message), message.size(), key.public_key.data()) ==
         0;
}

// Needs at least ten bytes: the algorithm marker, then the id.
KeyId key_id_at(std::string_view bytes) {
  KeyId id{};
  std::copy_n(bytes_of(bytes.substr(kAlgorithmBytes)), id.size(), id.begin());
  return id;
}

Check signed_by(const MinisignSignature& signature, const MinisignKey& key) {
  // libsodium must be initialised before its other functions are used; repeated calls are allowed
  // and return 1.
  if (sodium_init() < 0) return Check::failure(kMalformed);
  // A matching id only says which key is meant; signature_holds decides whether that key made the
  // signature.
  if (signature.key_id != key.key_id) {
    return Check::failure(fmt::format("the update is signed with key {}, not with the configured key {}",
                                      key_id_text(signature.key_id), key_id_text(key.key_id)));
  }
  return Unit{};
}

}  // namespace

Result<MinisignKey> read_minisign_key(std::string_view configured) {
  auto failure = Result<MinisignKey>::failure("the update public key is malformed");
  if (sodium_init() < 0) return failure;
  // There are two layers of Base64: the setting decodes to the key file, whose second line decodes
  // to the key bytes.
  auto file = decode_base64(configured);
  if (!file) return failure;
  auto lines = lines_of(*file);
  if (lines.size() != 2 || !lines[0].starts_with(kUntrustedPrefix)) return failure;
  auto bytes = decode_exactly(lines[1], kKeyLineBytes);
  // A key line carries "Ed" even when the key makes prehashed signatures, so "ED" is refused here.
  if (!bytes || !bytes->starts_with(kPlainAlgorithm)) return failure;
  MinisignKey key;
  key.key_id = key_id_at(*bytes);
  std::copy_n(bytes_of(*bytes) + kAlgorithmBytes + sizeof(KeyId), key.public_key.size(), key.public_key.begin());
  return key;
}

std::string key_id_text(const KeyId& id) {
  // Shown as the little-endian number the bytes make.
  std::string text;
  // Walks from the last byte to the first: bytes 01 02 up to 08 read as "0807060504030201".
  for (auto byte = id.rbegin(); byte != id.rend(); ++byte) text += fmt::format("{:02X}", *byte);
  return text;
}

Result<MinisignSignature> read_minisign_signature(std::string_view signature_file) {
  using Reply = Result<MinisignSignature>;
  auto lines = lines_of(signature_file);
  // all_of is true for an empty range, so a file without lines also counts as unsigned.
  if (std::all_of(lines.begin(), lines.end(), [](std::string_view line) { return line.empty(); })) {
    return Reply::failure("the update package is not signed");
  }
  if (lines.size() != 4 || !lines[0].starts_with(kUntrustedPrefix) || !lines[2].starts_with(kTrustedPrefix)) {
    return Reply::failure(kMalformed);
  }
  auto signature_line = decode_exactly(lines[1], kSignatureLineBytes);
  auto global_signature = decode_exactly(lines[3], crypto_sign_BYTES);
  if (!signature_line || !global_signature) return Reply::failure(kMalformed);

  auto algorithm = std::string_view(*signature_line).substr(0, kAlgorithmBytes);
  if (algorithm != kPlainAlgorithm && algorithm != kHashedAlgorithm) {
    return Reply::failure("the update signature uses an unknown algorithm");
  }
  MinisignSignature read;
  read.prehashed = algorithm == kHashedAlgorithm;
  read.key_id = key_id_at(*signature_line);
  // Keeps only the 64 raw bytes after the marker and id, because the global signature covers
  // exactly these and not the whole line.
  read.signature = signature_line->substr(kAlgorithmBytes + sizeof(KeyId));
  read.trusted_comment = lines[2].substr(kTrustedPrefix.size());
  read.global_signature = std::move(*global_signature);
  return read;
}

Check verify_trusted_comment(const MinisignSignature& signature, const MinisignKey& key) {
  if (auto signer = signed_by(signature, key); !signer.ok()) return signer;
  // The signed text is the raw signature followed directly by the comment, so a comment taken from
  // another signature file does not verify here.
  if (!signature_holds(signature.global_signature, signature.signature + signature.trusted_comment, key)) {
    return Check::failure("the trusted comment of the update signature does not verify");
  }
  return Unit{};
}

Check verify_message(std::string_view message, const MinisignSignature& signature, const MinisignKey& key) {
  if (auto signer = signed_by(signature, key); !signer.ok()) return signer;
  bool holds = false;
  if (signature.prehashed) {
    std::array<unsigned char, crypto_generichash_BYTES_MAX> hash{};
    // Without a key and with the full 64-byte output this is BLAKE2b-512. The output length is
    // part of the hash, so a shorter buffer would give a different value, not a prefix.
    crypto_generichash(hash.data(), hash.size(), bytes_of(message), message.size(), nullptr, 0);
    holds = signature_holds(signature.signature, {reinterpret_cast<const char*>(hash.data()), hash.size()}, key);
  } else {
    holds = signature_holds(signature.signature, message, key);
  }
  if (!holds) return Check::failure("the update package does not match its signature");
  return Unit{};
}

Check verify_minisign(std::string_view message, std::string_view signature_file, const MinisignKey& key) {
  auto signature = read_minisign_signature(signature_file);
  if (!signature.ok()) return Check::failure(signature.error());
  // The message first, so that another key claiming our id is named for what it fails.
  if (auto matched = verify_message(message, signature.value(), key); !matched.ok()) return matched;
  return verify_trusted_comment(signature.value(), key);
}

}  // namespace halvicor::update
