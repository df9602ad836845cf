#include "procs/unicode_lower.hpp"

#include <gtest/gtest.h>

namespace halvicor::procs {
namespace {

TEST(UnicodeLower, FollowsTheUnicodeMappings) {
  struct Case {
    std::string text;
    std::string lower;
  };
  const Case cases[] = {
      {"Code.EXE", "code.exe"},
      {"ÀÉÎÕÜ Ÿ", "àéîõü ÿ"},            // Latin-1 and the odd one out of it
      {"ĀĂĄ", "āăą"},                    // alternating capital/small pairs
      {"İstanbul", "i\xCC\x87stanbul"},  // one capital, two small characters
      {"ΣΊΣΥΦΟΣ", "σίσυφοσ"},            // every sigma the same form
      {"ДОКУМЕНТ", "документ"},
      {"ＡＢＣ", "ａｂｃ"},                      // full width
      {"Ⅻ", "ⅻ"},                                // Roman numeral
      {"ᎠᏴ", "\xEA\xAD\xB0\xE1\x8F\xBC"},        // Cherokee: small letters far away
      {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},  // Deseret, four bytes each
      {"ß", "ß"},
      {"ﬁ", "ﬁ"},
      {"برنامه", "برنامه"},
      {"A\xFF"
       "B\xC3",
       "a\xFF"
       "b\xC3"},                           // invalid bytes kept as they are
      {"\xED\xA0\x80Z", "\xED\xA0\x80z"},  // an encoded surrogate is not a character
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(unicode_lower(c.text), c.lower) << c.text;
}

}  // namespace
}  // namespace halvicor::procs
