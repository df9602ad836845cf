#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace halvicor {

// One character read from UTF-8 text: its code point and its length in bytes.
// Ill-formed bytes give U+FFFD, `valid` false and the length of the longest
// prefix that could still have begun a well-formed character (at least one).
struct Utf8Char {
  char32_t code_point;
  std::size_t length;
  bool valid = true;
};

// Reads the character that starts at `pos`, which must be inside `text`.
Utf8Char decode_utf8_at(std::string_view text, std::size_t pos) noexcept;

// Each maximal ill-formed subsequence becomes one U+FFFD (the Unicode
// "maximal subpart" practice), so text from outside is always valid UTF-8.
std::string utf8_lossy(std::string_view bytes);
// utf8_lossy for text that is owned already: when it is valid UTF-8, as
// nearly all is, it is kept as it is rather than copied.
std::string to_valid_utf8(std::string&& bytes);

bool is_valid_utf8(std::string_view bytes) noexcept;

// Removes leading and trailing characters of the Unicode White_Space property
// (tab to carriage return, space, U+0085, U+00A0, U+1680, U+2000 to U+200A,
// U+2028, U+2029, U+202F, U+205F, U+3000). Invalid bytes are not white space.
std::string_view trim_unicode(std::string_view text) noexcept;

// UTF-8 to UTF-16; invalid input becomes U+FFFD as in utf8_lossy.
std::u16string utf8_to_utf16(std::string_view text);

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string utf16_to_utf8(std::u16string_view text);

// Only the letters A to Z change.
std::string ascii_lower(std::string_view text);

}  // namespace halvicor
