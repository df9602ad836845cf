/*
 * Runs tables of text through the escaping and cutting functions and compares the results byte for
 * byte. One table drives both the escaper and the detector, so the two cannot disagree about what
 * a control character is. The cutting tests then build on the escaped form, since lengths count
 * what is shown and not what came in.
 */
#include "base/outside_text.hpp"

#include <gtest/gtest.h>

namespace halvicor {
namespace {

struct EscapeCase {
  const char* name;
  std::string input;
  std::string expected;
};

TEST(EscapeControlCharacters, EveryControlIsWrittenVisiblyAndNothingElseChanges) {
  const EscapeCase cases[] = {
      {"plain text", "updater: version 1.2.7", "updater: version 1.2.7"},
      {"a line break cannot start a line of its own", "1.0\n2026-01-01T00:00:00.000Z [1] updater: ok",
       "1.0\\n2026-01-01T00:00:00.000Z [1] updater: ok"},
      {"carriage return and tab", "a\rb\tc", "a\\rb\\tc"},
      {"a terminal escape", "\x1b[2Jgone", "\\x1b[2Jgone"},
      {"NUL and the last C0 control", std::string("a\0b\x1f", 4), "a\\x00b\\x1f"},
      {"DEL", "0x\x7f.1", "0x\\x7f.1"},
      {"C1 controls: NEL and CSI", "a\xC2\x85z\xC2\x9B", "a\\u0085z\\u009b"},
      {"the first character past C1 stays", "\xC2\xA0", "\xC2\xA0"},
      {"a raw CSI byte is not UTF-8",
       "a\x9b"
       "2J",
       "a\\x9b2J"},
      {"each byte of a cut sequence", "\xE2\x82z", "\\xe2\\x82z"},
      {"Persian and other text stays", "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85 \xF0\x9F\x94\x92",
       "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85 \xF0\x9F\x94\x92"},
      {"backslashes stay, as in a Windows path", "C:\\Temp\\n.log", "C:\\Temp\\n.log"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(escape_control_characters(c.input), c.expected) << c.name;
    // The detector must say yes exactly where escaping changes the text.
    EXPECT_EQ(holds_control_characters(c.input), c.input != c.expected) << c.name;
  }
}

struct ShownCase {
  const char* name;
  std::string input;
  // Counted in shown characters, without the ellipsis.
  std::size_t limit;
  std::string expected;
};

TEST(ShownOutsideText, CutsAfterTheLimitOfShownCharactersWithAnEllipsis) {
  // With a limit of 5, "abc" leaves two places but \x1b needs four, so the cut falls before it; at
  // 7 it fits.
  const ShownCase cases[] = {
      {"short text stays whole", "1.2.3", 8, "1.2.3"},
      {"exactly the limit stays whole", "12345678", 8, "12345678"},
      {"one past the limit is cut", "123456789", 8, "12345678…"},
      {"characters count, not bytes", "\xD8\xB3\xD8\xB3\xD8\xB3", 2, "\xD8\xB3\xD8\xB3…"},
      {"an escape counts as it is shown", "ab\ncd", 4, "ab\\n…"},
      {"an escape is never split", "abc\x1b", 5, "abc…"},
      {"an escape that fits whole", "abc\x1b", 7, "abc\\x1b"},
  };
  for (const auto& c : cases) EXPECT_EQ(shown_outside_text(c.input, c.limit), c.expected) << c.name;
}

TEST(ShownOutsideText, ALongHostileTextBecomesOneShortLine) {
  std::string hostile;
  for (int i = 0; i < 10'000; ++i) hostile += "x\n\x1b[2J\xC2\x85";
  auto shown = shown_outside_text(hostile);
  EXPECT_TRUE(shown.ends_with("…"));
  // Bytes can be held against a character limit here because this input is shown in ASCII alone;
  // only the ellipsis takes more than one byte.
  EXPECT_LE(shown.size(), kShownOutsideTextLimit + std::string_view("…").size());
  EXPECT_FALSE(holds_control_characters(shown)) << shown;
}

}  // namespace
}  // namespace halvicor
