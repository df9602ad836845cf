// The UTF-8 helpers against a reference decoder built another way: a run of
// bytes is a character when encoding its bits again gives the same bytes, and
// an ill-formed run is the longest one that begins some encoding (the
// "maximal subpart" rule), looked up in a table of every such beginning.
#include <algorithm>
#include <optional>
#include <unordered_set>
#include <vector>

#include "base/utf8_text.hpp"
#include "fuzz_input.hpp"

namespace {

using halvicor::fuzz::fail;

constexpr char32_t kReplacement = 0xFFFD;

std::string encode(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 + c / 64);
    out += static_cast<char>(0x80 + c % 64);
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 + c / 4096);
    out += static_cast<char>(0x80 + c / 64 % 64);
    out += static_cast<char>(0x80 + c % 64);
  } else {
    out += static_cast<char>(0xF0 + c / 262144);
    out += static_cast<char>(0x80 + c / 4096 % 64);
    out += static_cast<char>(0x80 + c / 64 % 64);
    out += static_cast<char>(0x80 + c % 64);
  }
  return out;
}

// Every proper start of an encoding (one to three bytes).
const std::unordered_set<std::string>& starts() {
  static const auto table = [] {
    std::unordered_set<std::string> all;
    for (char32_t c = 0x80; c <= 0x10FFFF; ++c) {
      if (c >= 0xD800 && c <= 0xDFFF) continue;
      auto bytes = encode(c);
      for (std::size_t n = 1; n < bytes.size(); ++n) all.insert(bytes.substr(0, n));
    }
    return all;
  }();
  return table;
}

// The scalar value whose encoding `run` is: read its bits, encode them again
// and compare, which refuses overlong forms, surrogates and stray bytes alike.
std::optional<char32_t> complete(std::string_view run) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(run[i]); };
  char32_t c = run.size() == 1 ? byte(0) : byte(0) & (0xFFu >> (run.size() + 1));
  for (std::size_t i = 1; i < run.size(); ++i) c = c * 64 + (byte(i) & 0x3F);
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) || encode(c) != run) return std::nullopt;
  return c;
}

// The scalar values of `bytes`, each ill-formed run as one kReplacement.
std::vector<char32_t> reference_decode(std::string_view bytes, bool& valid) {
  std::vector<char32_t> out;
  valid = true;
  for (std::size_t pos = 0; pos < bytes.size();) {
    std::size_t longest_start = 0;
    std::optional<char32_t> found;
    for (std::size_t n = 1; n <= 4 && pos + n <= bytes.size() && !found; ++n) {
      auto run = bytes.substr(pos, n);
      found = complete(run);
      if (found) {
        out.push_back(*found);
        pos += n;
      } else if (starts().contains(std::string(run))) {
        longest_start = n;
      } else {
        break;
      }
    }
    if (!found) {
      valid = false;
      out.push_back(kReplacement);
      pos += std::max<std::size_t>(longest_start, 1);
    }
  }
  return out;
}

std::u16string utf16_of(const std::vector<char32_t>& text) {
  std::u16string out;
  for (char32_t c : text) {
    if (c < 0x10000) {
      out += static_cast<char16_t>(c);
    } else {
      out += static_cast<char16_t>(0xD800 + (c - 0x10000) / 1024);
      out += static_cast<char16_t>(0xDC00 + (c - 0x10000) % 1024);
    }
  }
  return out;
}

bool is_white_space(char32_t c) {
  static const std::u32string kWhiteSpace =
      U"\t\n\v\f\r \u0085\u00A0\u1680\u2000\u2001\u2002\u2003\u2004\u2005\u2006\u2007\u2008\u2009\u200A"
      U"\u2028\u2029\u202F\u205F\u3000";
  return kWhiteSpace.find(c) != std::u32string::npos;
}

// UTF-16 units from the raw bytes, two at a time.
std::u16string units_of(std::string_view bytes) {
  std::u16string out;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    out += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) * 256 + static_cast<unsigned char>(bytes[i + 1]));
  }
  return out;
}

std::vector<char32_t> reference_from_utf16(std::u16string_view units) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < units.size(); ++i) {
    char32_t c = units[i];
    bool high = c >= 0xD800 && c < 0xDC00;
    if (high && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
      out.push_back(0x10000 + (c - 0xD800) * 1024 + (units[++i] - 0xDC00));
    } else {
      out.push_back(c >= 0xD800 && c < 0xE000 ? kReplacement : c);
    }
  }
  return out;
}

std::string utf8_of(const std::vector<char32_t>& text) {
  std::string out;
  for (char32_t c : text) out += encode(c);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto bytes = halvicor::fuzz::as_text({data, size});
  bool valid = false;
  auto decoded = reference_decode(bytes, valid);

  auto lossy = halvicor::utf8_lossy(bytes);
  if (lossy != utf8_of(decoded)) fail("utf8_lossy differs from the reference");
  if (halvicor::is_valid_utf8(bytes) != valid) fail("is_valid_utf8 differs from the reference");
  if (halvicor::utf8_to_utf16(bytes) != utf16_of(decoded)) fail("utf8_to_utf16 differs from the reference");

  auto units = units_of(bytes);
  if (halvicor::utf16_to_utf8(units) != utf8_of(reference_from_utf16(units))) {
    fail("utf16_to_utf8 differs from the reference");
  }

  // Trimming a valid text drops exactly the white space at both ends.
  auto first = std::find_if(decoded.begin(), decoded.end(), [](char32_t c) { return !is_white_space(c); });
  auto last = std::find_if(decoded.rbegin(), decoded.rend(), [](char32_t c) { return !is_white_space(c); }).base();
  auto expected = first < last ? utf8_of({first, last}) : std::string();
  if (halvicor::trim_unicode(lossy) != expected) fail("trim_unicode differs from the reference");
  return 0;
}
