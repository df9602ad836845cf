/*
 * Reads, repairs, trims and converts UTF-8 and UTF-16 text. The functions that take UTF-8 apart
 * walk their input with decode_utf8_at and step by the length it returns, so they agree on where a
 * character ends and what is ill-formed. That length is at least one, which is what makes their
 * loops finish. append_utf8 is the encoder for code points already known to be valid.
 */
#include "base/utf8_text.hpp"

#include <cstdint>
#include <utility>

namespace halvicor {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool in(unsigned char byte, unsigned char low, unsigned char high) noexcept { return byte >= low && byte <= high; }

bool is_white_space(char32_t c) noexcept {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace

// The lead byte fixes the length and the top bits; each later byte adds six more. For E2 82 AC the
// value goes 0x02, 0x82, 0x20AC. Leads C0, C1 and F5 upwards, and stray continuation bytes, begin
// no character and give a replacement of length one.
Utf8Char decode_utf8_at(std::string_view text, std::size_t pos) noexcept {
  const auto lead = static_cast<unsigned char>(text[pos]);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  unsigned char second_low = 0x80;
  unsigned char second_high = 0xBF;
  char32_t value = 0;
  if (in(lead, 0xC2, 0xDF)) {
    length = 2;
    value = lead & 0x1F;
  } else if (in(lead, 0xE0, 0xEF)) {
    length = 3;
    value = lead & 0x0F;
    // Narrower second bytes reject overlong forms after E0 and F0, surrogates after ED (ED A0
    // would begin U+D800) and values above U+10FFFF after F4.
    if (lead == 0xE0) second_low = 0xA0;
    if (lead == 0xED) second_high = 0x9F;
  } else if (in(lead, 0xF0, 0xF4)) {
    length = 4;
    value = lead & 0x07;
    if (lead == 0xF0) second_low = 0x90;
    if (lead == 0xF4) second_high = 0x8F;
  } else {
    return {kReplacement, 1, false};
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (pos + i >= text.size()) return {kReplacement, i, false};
    const auto byte = static_cast<unsigned char>(text[pos + i]);
    const bool fits = i == 1 ? in(byte, second_low, second_high) : in(byte, 0x80, 0xBF);
    // The byte that does not fit is left for the next read: E2 41 yields one replacement of length
    // 1, then 'A'.
    if (!fits) return {kReplacement, i, false};
    value = (value << 6) | (byte & 0x3F);
  }
  return {value, length};
}

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t pos = 0; pos < bytes.size();) {
    auto d = decode_utf8_at(bytes, pos);
    if (!d.valid) {
      append_utf8(out, kReplacement);
    } else {
      out.append(bytes.substr(pos, d.length));
    }
    pos += d.length;
  }
  return out;
}

std::string to_valid_utf8(std::string&& bytes) {
  if (is_valid_utf8(bytes)) return std::move(bytes);
  return utf8_lossy(bytes);
}

bool is_valid_utf8(std::string_view bytes) noexcept {
  for (std::size_t pos = 0; pos < bytes.size();) {
    auto d = decode_utf8_at(bytes, pos);
    if (!d.valid) return false;
    pos += d.length;
  }
  return true;
}

std::string_view trim_unicode(std::string_view text) noexcept {
  std::size_t begin = text.size();
  std::size_t end = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    auto d = decode_utf8_at(text, pos);
    if (!d.valid || !is_white_space(d.code_point)) {
      // begin equal to the text size means nothing was kept yet; end moves on at every kept
      // character, so inner spaces survive: " a b " gives begin 1 and end 4.
      if (begin == text.size()) begin = pos;
      end = pos + d.length;
    }
    pos += d.length;
  }
  return begin < end ? text.substr(begin, end - begin) : std::string_view{};
}

std::u16string utf8_to_utf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    auto d = decode_utf8_at(text, pos);
    char32_t c = d.code_point;
    if (c >= 0x10000) {
      // U+1F600 less 0x10000 is 0xF600, whose upper ten bits give D83D and lower ten DE00.
      c -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 | (c >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 | (c & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
    pos += d.length;
  }
  return out;
}

std::string utf16_to_utf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // ++i takes the low half as well, so the loop does not meet it again as an unpaired
      // surrogate.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = kReplacement;
    }
    append_utf8(out, c);
  }
  return out;
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (auto& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace halvicor
