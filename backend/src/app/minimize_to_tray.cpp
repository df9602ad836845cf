/*
 * Holds one process-wide flag, starting true, behind a getter and setter.
 */
#include "app/minimize_to_tray.hpp"

namespace halvicor {
namespace {
bool flag = true;
}

bool minimize_to_tray() noexcept { return flag; }
void set_minimize_to_tray_flag(bool enabled) noexcept { flag = enabled; }

}  // namespace halvicor
