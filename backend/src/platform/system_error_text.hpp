#pragma once

#include <cstdint>
#include <string>

namespace halvicor::platform {

// The system's own description of an error code followed by " (os error {code})".
std::string system_error_text(std::uint32_t code);

// The same for the calling thread's last error (errno, or GetLastError on Windows).
std::string last_system_error_text();

}  // namespace halvicor::platform
