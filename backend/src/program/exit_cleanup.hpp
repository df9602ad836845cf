#pragma once

#include "program/sdk_state.hpp"

namespace halvicor {

// Run before every exit of the program: stops a running Xray core, writes the
// saved proxy settings back and takes a WireGuard tunnel down, under the lock.
// Each step takes its field out, so a second run finds nothing to do. From then
// on the state counts as exiting. Never fails.
void exit_cleanup(SdkState& state);

}  // namespace halvicor
