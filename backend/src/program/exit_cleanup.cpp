/*
 * Marks the state as exiting and takes both engines down while holding one lock.
 */
#include "program/exit_cleanup.hpp"

#include "program/engine_switch.hpp"

namespace halvicor {

void exit_cleanup(SdkState& state) {
  auto inner = state.lock();
  inner->exiting = true;
  (void)take_both_engines_down(*inner);
}

}  // namespace halvicor
