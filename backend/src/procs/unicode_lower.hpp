#pragma once

#include <string>
#include <string_view>

namespace halvicor::procs {

// Lower case by the Unicode rules for UTF-8 text, as used to order names for
// the reader. Bytes that are not valid UTF-8 pass through unchanged. Capital
// sigma always becomes U+03C3 (the word-final form is not chosen).
std::string unicode_lower(std::string_view text);

}  // namespace halvicor::procs
