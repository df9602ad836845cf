/*
 * Converts between UTF-8 and UTF-16 and classifies text without failing on malformed input. The
 * UTF-8 side rests on one strict decoder, which a shared loop calls until the bytes run out,
 * handing each result to the caller's visitor. Invalid sequences arrive there marked as such and
 * with the replacement character as their code point, so each function decides what to do with
 * them. The UTF-16 side pairs surrogates by itself and shares the UTF-8 encoder.
 */
#include "proxy/text_encoding.hpp"

#include <cstdint>

namespace halvicor::proxy {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

struct Decoded {
  char32_t code_point;  // kReplacement for an invalid sequence
  std::size_t length;   // bytes consumed
  bool valid;
};

// One code point at the start of `bytes`. An invalid sequence consumes its lead
// byte and the continuation bytes that were still acceptable, never more.
Decoded decode_one(std::string_view bytes) {
  // `bytes` must not be empty; for_each_code_point checks that before each call.
  const auto lead = static_cast<std::uint8_t>(bytes[0]);
  if (lead < 0x80) return {lead, 1, true};
  std::size_t needed = 0;
  char32_t value = 0;
  // The range allowed for the next byte. Some lead bytes narrow it for the second byte, to keep
  // out overlong forms, surrogates and values that are too large.
  std::uint8_t low = 0x80;
  std::uint8_t high = 0xBF;
  // C0 and C1 are left out because they could only begin overlong forms of ASCII.
  if (lead >= 0xC2 && lead <= 0xDF) {
    needed = 1;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    needed = 2;
    value = lead & 0x0F;
    // E0 followed by 80 to 9F would be an overlong form of a code point below U+0800.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    needed = 3;
    value = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return {kReplacement, 1, false};
  }
  std::size_t used = 1;
  for (; used <= needed; ++used) {
    // The text ends inside the sequence: E2 82 alone consumes both bytes and gives one
    // replacement.
    if (used >= bytes.size()) return {kReplacement, used, false};
    const auto next = static_cast<std::uint8_t>(bytes[used]);
    if (next < low || next > high) return {kReplacement, used, false};
    // The narrowed range holds for the second byte only; later ones may be any continuation byte.
    low = 0x80;
    high = 0xBF;
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 over 0x82 to 0x20AC, the euro
    // sign.
    value = (value << 6) | (next & 0x3F);
  }
  return {value, used, true};
}

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool is_white_space(char32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F || cp == 0x3000;
}

template <class Visit>
void for_each_code_point(std::string_view bytes, Visit visit) {
  while (!bytes.empty()) {
    auto decoded = decode_one(bytes);
    visit(decoded);
    // The length is at least 1 even for an invalid byte, so the loop always ends.
    bytes.remove_prefix(decoded.length);
  }
}

}  // namespace

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  // Moves in step with the decoder, so that valid sequences are copied as they stand instead of
  // being encoded again.
  std::string_view rest = bytes;
  for_each_code_point(bytes, [&](const Decoded& d) {
    if (d.valid) {
      out.append(rest.substr(0, d.length));
    } else {
      append_utf8(out, kReplacement);
    }
    rest.remove_prefix(d.length);
  });
  return out;
}

bool is_blank(std::string_view text) {
  bool blank = true;
  // An invalid sequence makes the text non-blank, and empty text stays blank because nothing is
  // visited.
  for_each_code_point(text, [&](const Decoded& d) { blank = blank && d.valid && is_white_space(d.code_point); });
  return blank;
}

std::u16string utf8_to_utf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for_each_code_point(text, [&](const Decoded& d) {
    char32_t cp = d.code_point;
    if (cp >= 0x10000) {
      // U+1F600 leaves 0xF600 here; its upper ten bits give D83D and its lower ten DE00.
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  });
  return out;
}

std::string utf16_to_utf8_lossy(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t unit = text[i];
    // The bound is checked before the next unit is read, so a high surrogate at the very end falls
    // through to the replacement.
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      // The low half has been used as well; without this step it would be replaced as an unpaired
      // surrogate.
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      append_utf8(out, kReplacement);
    } else {
      append_utf8(out, unit);
    }
  }
  return out;
}

}  // namespace halvicor::proxy
