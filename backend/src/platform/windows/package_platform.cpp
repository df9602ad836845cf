/*
 * Names the platform as a constant, so the view never dangles.
 */
#include "platform/package_platform.hpp"

namespace halvicor::platform {

std::string_view package_platform() noexcept { return "windows-x86_64"; }

}  // namespace halvicor::platform
