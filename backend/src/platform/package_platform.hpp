#pragma once

#include <string_view>

namespace halvicor::platform {

// The name this system goes by in an update manifest's list of packages:
// "windows-x86_64", "linux-x86_64", ...
std::string_view package_platform() noexcept;

}  // namespace halvicor::platform
