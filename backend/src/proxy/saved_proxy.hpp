#pragma once

#include "app/sdk_state.hpp"

namespace halvicor::proxy {

// Takes the snapshot out of `saved_proxy` and, if there was one, writes it back,
// logging the outcome. The caller holds the state's lock. Never fails: a
// snapshot that could not be written back is dropped, not kept for another try.
void restore_saved_proxy(SdkInner& inner) noexcept;

}  // namespace halvicor::proxy
