#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "platform/dynamic_library.hpp"

namespace halvicor::tunnel {

// An export by its full name, or the lookup's cause: "GetProcAddress failed",
// or "GetProcAddress failed, but system did not report the error".
std::variant<platform::RawFunction, std::string> lookup_export(const platform::DynamicLibrary& library,
                                                               std::string_view full_name);

}  // namespace halvicor::tunnel
