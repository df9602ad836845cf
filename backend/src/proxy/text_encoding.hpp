#pragma once

#include <string>
#include <string_view>

namespace halvicor::proxy {

// `bytes` as UTF-8, each invalid sequence (its longest valid-looking start)
// replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// Whether valid UTF-8 text is empty or made only of Unicode White_Space characters.
bool is_blank(std::string_view text);

// Valid UTF-8 to UTF-16; invalid input is replaced as by utf8_lossy first.
std::u16string utf8_to_utf16(std::string_view text);

// UTF-16 to UTF-8 with unpaired surrogates replaced by U+FFFD.
std::string utf16_to_utf8_lossy(std::u16string_view text);

}  // namespace halvicor::proxy
