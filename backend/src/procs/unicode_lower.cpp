/*
 * Lowers UTF-8 text one character at a time. ASCII is handled directly; other characters are
 * decoded, looked up in a table of code point runs and encoded again. A byte that starts no
 * well-formed sequence is copied alone, and decoding resumes at the next byte.
 */
#include "procs/unicode_lower.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

namespace halvicor::procs {
namespace {

struct LowerRun {
  char32_t first;
  char32_t last;
  std::int32_t offset;
  std::uint32_t step;
};

// The runs must be sorted by first and must not overlap, since lower_one examines a single
// candidate run.
constexpr LowerRun kLowerRuns[] = {
#include "procs/unicode_lower_table.inc"
};

constexpr char32_t kCapitalIWithDot = 0x130;

struct Decoded {
  char32_t code_point;
  std::size_t length;
};

// One well-formed UTF-8 sequence at the start of `text`, or nothing.
std::optional<Decoded> decode_one(std::string_view text) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(0);
  if (lead < 0x80) return Decoded{lead, 1};
  // Continuation bytes (0x80 to 0xBF) and the leads 0xC0 and 0xC1, which could only start overlong
  // forms, get length 0.
  std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (length == 0 || lead > 0xF4 || text.size() < length) return std::nullopt;
  // The mask keeps the lead's payload bits: for C3 89 it is 0x1F, giving 3, and the loop then
  // makes (3 << 6) | 9 = 0xC9.
  char32_t code_point = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return std::nullopt;
    code_point = (code_point << 6) | (byte(i) & 0x3F);
  }
  constexpr std::array<char32_t, 5> kSmallest = {0, 0, 0x80, 0x800, 0x10000};
  // Rejects overlong forms, such as E0 80 80 (0, below 0x800), surrogates and values past the
  // Unicode range.
  if (code_point < kSmallest[length] || code_point > 0x10FFFF || (code_point >= 0xD800 && code_point < 0xE000)) {
    return std::nullopt;
  }
  return Decoded{code_point, length};
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

char32_t lower_one(char32_t c) {
  // Finds the first run starting after c, so the one before it is the only run that can hold c.
  auto run = std::upper_bound(std::begin(kLowerRuns), std::end(kLowerRuns), c,
                              [](char32_t value, const LowerRun& r) { return value < r.first; });
  if (run == std::begin(kLowerRuns)) return c;
  --run;
  // In a run from 0x100 with step 2, 0x102 is mapped but 0x103 is returned as it is.
  if (c > run->last || (c - run->first) % run->step != 0) return c;
  return static_cast<char32_t>(static_cast<std::int32_t>(c) + run->offset);
}

}  // namespace

std::string unicode_lower(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    // Most names are plain ASCII: their letters need no search of the table.
    if (const auto c = static_cast<unsigned char>(text.front()); c < 0x80) {
      out += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c);
      text.remove_prefix(1);
      continue;
    }
    auto decoded = decode_one(text);
    if (!decoded) {
      out += text.front();
      text.remove_prefix(1);
      continue;
    }
    // This letter lowers to two code points, which a single offset cannot express.
    if (decoded->code_point == kCapitalIWithDot) {
      append_utf8(out, U'i');
      append_utf8(out, 0x307);  // combining dot above
    } else {
      append_utf8(out, lower_one(decoded->code_point));
    }
    text.remove_prefix(decoded->length);
  }
  return out;
}

}  // namespace halvicor::procs
