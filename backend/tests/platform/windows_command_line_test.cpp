/*
 * Checks how windows_command_line joins a program and its arguments so that the usual Windows
 * argument parsing recovers them.
 */
#include "platform/windows_command_line.hpp"

#include <gtest/gtest.h>

namespace halvicor::platform {
namespace {

TEST(WindowsCommandLine, QuotesTheProgramAlwaysAndArgumentsWhenNeeded) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    const char* expected;
  };
  // Backslashes count as escapes only before a quote. Two of them and a quote become five and a
  // quote: both doubled, plus one for the quote itself. A trailing backslash is doubled only when
  // a closing quote follows, since that quote would otherwise be read as text.
  const Case cases[] = {
      {"the core's arguments stay bare", {"run", "-c", "stdin:"}, R"("C:\Program Files\app\xray.exe" run -c stdin:)"},
      {"empty argument", {""}, R"("C:\Program Files\app\xray.exe" "")"},
      {"blank inside", {"a b"}, R"("C:\Program Files\app\xray.exe" "a b")"},
      {"quote inside", {R"(say "hi")"}, R"("C:\Program Files\app\xray.exe" "say \"hi\"")"},
      {"backslashes before a quote are doubled", {R"(a\\"b)"}, R"("C:\Program Files\app\xray.exe" "a\\\\\"b")"},
      {"backslashes elsewhere stay", {R"(C:\dir\)"}, R"("C:\Program Files\app\xray.exe" C:\dir\)"},
      {"trailing backslash before the closing quote",
       {R"(C:\my dir\)"},
       R"("C:\Program Files\app\xray.exe" "C:\my dir\\")"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(windows_command_line(R"(C:\Program Files\app\xray.exe)", c.arguments), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace halvicor::platform
