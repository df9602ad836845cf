#pragma once

#include <string_view>

#include "base/result.hpp"
#include "probe/wireguard/secret.hpp"

namespace halvicor::probe {

// A WireGuard key as written in a configuration: trimmed, then canonical
// standard Base64 of exactly 32 bytes. Fails with "invalid key encoding" or
// "key was not 32 bytes".
Result<wireguard::SecretKey> decode_key(std::string_view text);

}  // namespace halvicor::probe
