#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace halvicor {

// Standard-alphabet Base64 with padding.
std::string encode_base64(std::string_view bytes);

// Standard-alphabet Base64 with required padding and no stray bits; none when
// the text is not exactly that (white space included).
std::optional<std::string> decode_base64(std::string_view text);

}  // namespace halvicor
