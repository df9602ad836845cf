/*
 * Fixed names and version as inline constants, so that all including files share one definition.
 */
#pragma once

#include <string_view>

namespace halvicor {

inline constexpr std::string_view kProductName = "Halvicor";
inline constexpr std::string_view kVersion = "1.2.6";
inline constexpr std::string_view kLogFileName = "pelvane-vpn-core.log";
inline constexpr std::string_view kMainWindowLabel = "main";

}  // namespace halvicor
