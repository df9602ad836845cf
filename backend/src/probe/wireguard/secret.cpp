#include "probe/wireguard/secret.hpp"

#include <sodium.h>

namespace halvicor::probe::wireguard {

void wipe(std::span<std::uint8_t> bytes) noexcept { sodium_memzero(bytes.data(), bytes.size()); }

}  // namespace halvicor::probe::wireguard
