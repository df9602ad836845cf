#pragma once

#include "app/app_config.hpp"

namespace halvicor {

inline constexpr std::size_t kConfigThreadStack = 8U * 1024 * 1024;

// Builds the generated configuration on a thread of its own with an 8 MiB
// stack and waits for it. No such thread: a fatal failure. A failing build:
// a line on standard error and exit code 101.
AppConfig build_config_on_large_stack();

}  // namespace halvicor
