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

// Checks the text of a minisign signature file against `message`: the
// signature must name `key`'s id, its Ed25519 signature must hold over the
// message itself ("Ed") or over the message's BLAKE2b-512 hash ("ED"), and
// the global signature must hold over that signature and the trusted comment.
// Each failure has its own text; nothing is accepted on a partial match.
Result<Unit> verify_minisign(std::string_view message, std::string_view signature_file, const MinisignKey& key);

}  // namespace halvicor::update
