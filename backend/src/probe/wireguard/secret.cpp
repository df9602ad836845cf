/*
 * Zeroes memory through libsodium; a string is overwritten before it is cleared, since clearing
 * alone can leave its characters behind.
 */
#include "probe/wireguard/secret.hpp"

#include <sodium.h>

namespace halvicor::probe::wireguard {

void wipe(std::span<std::uint8_t> bytes) noexcept { sodium_memzero(bytes.data(), bytes.size()); }

void wipe(std::string& text) noexcept {
  sodium_memzero(text.data(), text.size());
  text.clear();
}

}  // namespace halvicor::probe::wireguard
