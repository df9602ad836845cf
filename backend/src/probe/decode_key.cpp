/*
 * Trims and decodes key text into a secret key, wiping the decoded bytes whether or not their
 * length is right.
 */
#include "probe/decode_key.hpp"

#include "base/base64.hpp"
#include "base/utf8_text.hpp"
#include "probe/wireguard/crypto.hpp"

namespace halvicor::probe {

Result<wireguard::SecretKey> decode_key(std::string_view text) {
  auto decoded = decode_base64(trim_unicode(text));
  if (!decoded) return Result<wireguard::SecretKey>::failure("invalid key encoding");
  if (decoded->size() != 32) {
    wireguard::wipe(*decoded);
    return Result<wireguard::SecretKey>::failure("key was not 32 bytes");
  }
  // The span has a fixed extent of 32, which the size check above guarantees.
  wireguard::SecretKey key(
      std::span<const std::uint8_t, 32>(reinterpret_cast<const std::uint8_t*>(decoded->data()), 32));
  wireguard::wipe(*decoded);
  return key;
}

}  // namespace halvicor::probe
