#pragma once

#include <string>
#include <string_view>

namespace halvicor::platform {

std::wstring widen(std::string_view utf8);
// Invalid UTF-16 becomes U+FFFD.
std::string narrow(std::wstring_view wide);

}  // namespace halvicor::platform
