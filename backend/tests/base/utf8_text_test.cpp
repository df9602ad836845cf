/*
 * Checks UTF-8 repair, Unicode trimming and conversion to and from UTF-16 against tables of exact
 * bytes. The repair tables hold the copying and the in-place style of call to the same result, and
 * derive validity from it: text is valid when repair leaves it alone. The conversion tests expect
 * the same replacement character, U+FFFD, for whatever has no counterpart on the other side.
 */
#include "base/utf8_text.hpp"

#include <gtest/gtest.h>

namespace halvicor {
namespace {

struct LossyCase {
  const char* name;
  std::string input;
  std::string expected;
};

// A subpart runs as long as the bytes could still begin a valid sequence. E2 82 could, so the two
// share one replacement; C0 can begin nothing, so C0 AF gives two. After ED the byte A0 is not
// allowed, so ED A0 80 gives three.
TEST(Utf8Lossy, EachMaximalIllFormedSubpartBecomesOneReplacement) {
  const std::string r = "\xEF\xBF\xBD";
  const LossyCase cases[] = {
      {"plain text stays", "sdk ready", "sdk ready"},
      {"valid multi-byte text stays", "caf\xC3\xA9 \xF0\x9F\x94\x92", "caf\xC3\xA9 \xF0\x9F\x94\x92"},
      {"a replacement character already there stays", r, r},
      {"lone continuation byte", "a\x80z", "a" + r + "z"},
      {"two continuation bytes are two subparts", "\x80\x80", r + r},
      {"truncated three-byte sequence is one subpart", "\xE2\x82z", r + "z"},
      {"truncated four-byte sequence at the end", "x\xF0\x9F\x94", "x" + r},
      {"overlong two-byte form", "\xC0\xAF", r + r},
      {"surrogate encoded in UTF-8", "\xED\xA0\x80", r + r + r},
      {"above U+10FFFF", "\xF4\x90\x80\x80", r + r + r + r},
      {"invalid lead bytes", "\xFE\xFF", r + r},
      {"valid text after an invalid byte is kept", "\xFFok", r + "ok"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf8_lossy(c.input), c.expected) << c.name;
    // The row is const, so the call gets a copy of its own and the input stays whole for the
    // validity check below.
    EXPECT_EQ(to_valid_utf8(std::string(c.input)), c.expected) << c.name;
    // A U+FFFD that was in the input from the start counts as valid text.
    EXPECT_EQ(is_valid_utf8(c.input), c.input == c.expected) << c.name;
  }
}

TEST(TrimUnicode, RemovesUnicodeWhiteSpaceOnly) {
  const std::pair<std::string, std::string> cases[] = {
      {"  value\t\r\n", "value"},
      {"\xC2\xA0value\xE3\x80\x80", "value"},                  // no-break space, ideographic space
      {"\xE2\x80\xA8 a b \x0B\x0C", "a b"},                    // line separator, vertical tab, form feed
      {"\xEF\xBB\xBF[Interface]", "\xEF\xBB\xBF[Interface]"},  // a byte-order mark is not white space
      {"\xE2\x80\x8Bvalue", "\xE2\x80\x8Bvalue"},              // nor is a zero-width space
      {" \xFF ", "\xFF"},                                      // invalid bytes are not white space
      {" \t ", ""},
      {"", ""},
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(trim_unicode(input), expected) << input;
}

TEST(Utf16Conversion, RoundTripsAndReplacesWhatCannotBeEncoded) {
  const std::string text = "app.exe,\xD0\xBF\xD1\x80\xD0\xBE\xD0\xB3.exe,\xF0\x9F\x94\x92";
  const auto wide = utf8_to_utf16(text);
  // In UTF-16 units: "app.exe," is 8, four Cyrillic letters with ".exe," are 9, and the character
  // above U+FFFF takes a surrogate pair, 2.
  EXPECT_EQ(wide.size(), 8U + 9U + 2U);
  EXPECT_EQ(utf16_to_utf8(wide), text);
  EXPECT_EQ(utf8_to_utf16("a\xFF"), u"a\uFFFD");
  // The expected literal is in two pieces because the b would otherwise be read as a further digit
  // of the \xBD escape.
  EXPECT_EQ(utf16_to_utf8(std::u16string{u'a', char16_t(0xD800), u'b'}),
            "a\xEF\xBF\xBD"
            "b");
}

TEST(Utf8Lossy, ReplacesEachInvalidSequenceAsTheCoreOutputReaderSeesIt) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string expected;
  };
  // In the last row E9 is the lead byte of a three-byte sequence that the end of the text cuts
  // off, hence one replacement.
  const Case cases[] = {
      {"valid text unchanged", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"lone continuation byte", "a\x80z", "a\xEF\xBF\xBDz"},
      {"truncated three-byte sequence is one replacement", "\xE2\x82z", "\xEF\xBF\xBDz"},
      {"overlong two-byte form", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"encoded surrogate", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"sequence cut by the end", "ok\xF0\x9F\x98", "ok\xEF\xBF\xBD"},
      {"latin-1 byte", "caf\xE9", "caf\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) EXPECT_EQ(utf8_lossy(c.bytes), c.expected) << c.name;
}

TEST(TrimUnicode, BlankLinesAreOnlyUnicodeWhiteSpace) {
  EXPECT_TRUE(trim_unicode("").empty());
  EXPECT_TRUE(trim_unicode(" \t\v\f\r").empty());
  EXPECT_TRUE(
      trim_unicode("\xC2\xA0\xE3\x80\x80\xE2\x80\xA8").empty());  // no-break space, ideographic space, line separator
  EXPECT_FALSE(trim_unicode(" x ").empty());
  EXPECT_FALSE(trim_unicode("\xE2\x80\x8B").empty());  // zero-width space is not White_Space
}

TEST(Utf16Conversion, ReplacesUnpairedSurrogates) {
  // U+1F600 less 0x10000 is 0xF600: its upper ten bits give D83D, its lower ten DE00.
  EXPECT_EQ(utf8_to_utf16("a\xC3\xA9\xF0\x9F\x98\x80"), (std::u16string{u'a', 0xE9, 0xD83D, 0xDE00}));
  EXPECT_EQ(utf16_to_utf8(std::u16string{u'a', 0xD83D, 0xDE00}), "a\xF0\x9F\x98\x80");
  // The unit after a lone high surrogate is kept, not swallowed as the missing half.
  EXPECT_EQ(utf16_to_utf8(std::u16string{0xD83D, u'x'}), "\xEF\xBF\xBDx");
  EXPECT_EQ(utf16_to_utf8(std::u16string{0xDE00}), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace halvicor
