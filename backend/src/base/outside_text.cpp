/*
 * Makes text from outside visible on one line and, where asked, cuts it to a length.
 * shown_outside_text walks the text, and append_shown writes each character plainly or as an
 * escape, reporting both its length in the source and its length as shown.
 * holds_control_characters uses the same decoding and control test, so its answer agrees with what
 * gets escaped.
 */
#include "base/outside_text.hpp"

#include <fmt/format.h>

#include <iterator>
#include <limits>

#include "base/utf8_text.hpp"

namespace halvicor {
namespace {

constexpr std::string_view kEllipsis = "…";

bool is_c1_control(char32_t c) noexcept { return c >= 0x80 && c <= 0x9F; }

bool is_control(char32_t c) noexcept { return c < 0x20 || c == 0x7F || is_c1_control(c); }

// Appends the shown form of the character that starts at `pos`; returns its
// length in the text and, through `shown`, how many characters it shows as.
std::size_t append_shown(std::string& out, std::string_view text, std::size_t pos, std::size_t& shown) {
  const auto c = decode_utf8_at(text, pos);
  const auto before = out.size();
  if (!c.valid) {
    for (std::size_t i = 0; i < c.length; ++i) {
      // The cast keeps a byte such as 0xff from being sign-extended where char is signed.
      fmt::format_to(std::back_inserter(out), "\\x{:02x}", static_cast<unsigned char>(text[pos + i]));
    }
  } else if (c.code_point == '\n') {
    out += "\\n";
  } else if (c.code_point == '\r') {
    out += "\\r";
  } else if (c.code_point == '\t') {
    out += "\\t";
  } else if (is_c1_control(c.code_point)) {
    fmt::format_to(std::back_inserter(out), "\\u{:04x}", static_cast<unsigned>(c.code_point));
  } else if (is_control(c.code_point)) {
    fmt::format_to(std::back_inserter(out), "\\x{:02x}", static_cast<unsigned>(c.code_point));
  } else {
    out.append(text.substr(pos, c.length));
    shown = 1;
    return c.length;
  }
  shown = out.size() - before;  // an escape is ASCII: one character a byte
  return c.length;
}

}  // namespace

std::string shown_outside_text(std::string_view text, std::size_t limit) {
  std::string out;
  out.reserve(text.size() < limit ? text.size() : limit);
  std::size_t shown_so_far = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const auto mark = out.size();
    std::size_t shown = 0;
    const auto length = append_shown(out, text, pos, shown);
    // With limit 4, abc and a line feed show as 3 + 2 characters, so the whole escape is taken
    // back and the result is abc…; the ellipsis is not counted.
    if (shown_so_far + shown > limit) {
      out.resize(mark);
      out += kEllipsis;
      return out;
    }
    shown_so_far += shown;
    pos += length;
  }
  return out;
}

std::string escape_control_characters(std::string_view text) {
  return shown_outside_text(text, std::numeric_limits<std::size_t>::max());
}

bool holds_control_characters(std::string_view text) noexcept {
  for (std::size_t pos = 0; pos < text.size();) {
    const auto c = decode_utf8_at(text, pos);
    // An invalid byte counts as well, since it would be shown as an escape.
    if (!c.valid || is_control(c.code_point)) return true;
    pos += c.length;
  }
  return false;
}

}  // namespace halvicor
