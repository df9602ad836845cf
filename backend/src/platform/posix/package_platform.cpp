/*
 * Picks the platform name at compile time; targets other than aarch64 get x86_64.
 */
#include "platform/package_platform.hpp"

namespace halvicor::platform {

std::string_view package_platform() noexcept {
#if defined(__aarch64__)
  return "linux-aarch64";
#else
  return "linux-x86_64";
#endif
}

}  // namespace halvicor::platform
