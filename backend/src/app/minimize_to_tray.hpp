#pragma once

namespace halvicor {

// On at start. Written by set_minimize_to_tray, read by the close handler; both
// run on the main thread, so plain loads and stores suffice.
bool minimize_to_tray() noexcept;
void set_minimize_to_tray_flag(bool enabled) noexcept;

}  // namespace halvicor
