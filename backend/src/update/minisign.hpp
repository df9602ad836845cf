#pragma once

#include <array>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace halvicor::update {

using KeyId = std::array<unsigned char, 8>;

// A minisign public key: the id that signatures name and the Ed25519 key.
struct MinisignKey {
  KeyId key_id{};
  std::array<unsigned char, 32> public_key{};
};

// The configured key: the Base64 text of a minisign public-key file (its
// comment line and its key line). Fails with "the update public key is malformed".
Result<MinisignKey> read_minisign_key(std::string_view configured);

// As minisign shows a key id: 16 upper-case hexadecimal digits.
std::string key_id_text(const KeyId& id);

// What a minisign signature file holds, read but not yet checked.
struct MinisignSignature {
  bool prehashed = false;  // "ED": signed over the BLAKE2b-512 hash; "Ed": over the message
  KeyId key_id{};
  std::string signature;         // Ed25519, over the message or its hash
  std::string trusted_comment;   // the text after "trusted comment: "
  std::string global_signature;  // Ed25519, over `signature` and the trusted comment
};

// Reads the text of a signature file: four lines (untrusted comment, signature,
// trusted comment, global signature) with a known algorithm. Fails with "the
// update package is not signed" for nothing but blank lines, "the update
// signature uses an unknown algorithm", or "the update signature is malformed".
Result<MinisignSignature> read_minisign_signature(std::string_view signature_file);

// That `signature` names `key` and that its trusted comment holds under the
// global signature; the message itself is not needed, so this can be judged
// before a package is downloaded.
Result<Unit> verify_trusted_comment(const MinisignSignature& signature, const MinisignKey& key);

// That `signature` holds over `message` ("the update package does not match
// its signature"), after the key id check.
Result<Unit> verify_message(std::string_view message, const MinisignSignature& signature, const MinisignKey& key);

// Checks the text of a minisign signature file against `message`: the
// signature must name `key`'s id, its Ed25519 signature must hold over the
// message itself ("Ed") or over the message's BLAKE2b-512 hash ("ED"), and
// the global signature must hold over that signature and the trusted comment.
// Each failure has its own text; nothing is accepted on a partial match.
Result<Unit> verify_minisign(std::string_view message, std::string_view signature_file, const MinisignKey& key);

}  // namespace halvicor::update
