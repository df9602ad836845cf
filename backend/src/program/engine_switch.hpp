#pragma once

#include "base/result.hpp"
#include "program/sdk_state.hpp"

namespace halvicor {

// The change from one engine to the other. The engines never reach into each
// other: the program takes one down before it brings the other up. Each
// function expects the state's lock held.

// Before a tunnel comes up, whatever carried traffic so far goes: the Xray
// core, our system proxy settings (a failed write-back is logged, not fatal)
// and an older tunnel, whose failure to go down is the result.
Result<Unit> clear_way_for_tunnel(SdkInner& inner);

// Before the Xray core starts: the tunnel goes down first; only then a running
// core stops and the user's proxy settings are restored.
Result<Unit> clear_way_for_core(SdkInner& inner);

// Both engines down, the core and the system proxy first: disconnect and the
// exit clean-up. The result is the tunnel's.
Result<Unit> take_both_engines_down(SdkInner& inner);

}  // namespace halvicor
