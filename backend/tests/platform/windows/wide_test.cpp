/*
 * Checks widen and narrow, which convert between UTF-8 and UTF-16, and path_text, which gives a
 * path as UTF-8. Valid text has to survive in both directions; malformed input turns into U+FFFD
 * instead of failing.
 */
#include "platform/windows/wide.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/path_text.hpp"

namespace halvicor::platform {
namespace {

// One text in both encodings; the string types keep their length, so an embedded NUL survives.
struct Text {
  const char* name;
  std::string utf8;
  std::wstring utf16;
};

TEST(WideText, ConvertsBothWaysWithoutLoss) {
  // The split literal ends the \x9F escape, which would otherwise take the following "e" as
  // another hex digit.
  const Text cases[] = {
      {"empty", "", L""},
      {"ASCII", "wgbooster.dll", L"wgbooster.dll"},
      {"two-byte letters",
       "Gr\xC3\xBC\xC3\x9F"
       "e",
       L"Gr\u00FC\u00DFe"},
      {"Cyrillic and Persian", "\xD0\xB6\xD1\x83\xD1\x80 \xD9\x81\xD8\xA7", L"\u0436\u0443\u0440 \u0641\u0627"},
      {"three-byte sign", "\xE2\x82\xAC", L"\u20AC"},
      {"outside the BMP becomes a surrogate pair", "\xF0\x9F\x98\x80", std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)}},
      {"embedded NUL kept", std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(widen(c.utf8), c.utf16) << c.name;
    EXPECT_EQ(narrow(c.utf16), c.utf8) << c.name;
  }
}

TEST(WideText, InvalidInputBecomesReplacementCharacter) {
  const std::string replacement = "\xEF\xBF\xBD";
  EXPECT_EQ(narrow(std::wstring{wchar_t(0xD800)}), replacement) << "lone high surrogate";
  EXPECT_EQ(narrow(std::wstring{L'a', wchar_t(0xDC00), L'b'}), "a" + replacement + "b") << "lone low surrogate";
  // In reverse order neither unit completes a pair, so each gets its own replacement.
  EXPECT_EQ(narrow(std::wstring{wchar_t(0xDE00), wchar_t(0xD83D)}), replacement + replacement) << "pair reversed";
  EXPECT_EQ(widen("a\xFF"
                  "b"),
            L"a\uFFFDb")
      << "byte that never starts UTF-8";
}

TEST(PathText, IsUtf8WithUnencodableNamesReplaced) {
  EXPECT_EQ(path_text(std::filesystem::path(L"C:\\Users\\\u0436\\AppData\\Local\\Temp\\pelvane-vpn-core.log")),
            "C:\\Users\\\xD0\xB6\\AppData\\Local\\Temp\\pelvane-vpn-core.log");
  // Windows file names may hold a lone surrogate, so the text of such a path can't be turned back
  // into the name.
  EXPECT_EQ(path_text(std::filesystem::path(std::wstring{L'C', L':', L'\\', wchar_t(0xD800), L'x'})),
            "C:\\\xEF\xBF\xBDx");
}

}  // namespace
}  // namespace halvicor::platform
