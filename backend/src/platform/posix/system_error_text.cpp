/*
 * Builds error texts from the system category: code 2 gives "No such file or directory (os error
 * 2)".
 */
#include "platform/system_error_text.hpp"

#include <fmt/format.h>

#include <cerrno>
#include <system_error>

namespace halvicor::platform {

std::string system_error_text(std::uint32_t code) {
  return fmt::format("{} (os error {})", std::system_category().message(static_cast<int>(code)), code);
}

// Call this before anything else can change errno.
std::string last_system_error_text() { return system_error_text(static_cast<std::uint32_t>(errno)); }

}  // namespace halvicor::platform
