/*
 * Checks how arguments are joined into one parameter text, and which exit code run_elevated gives
 * for a script, a system program and a missing file.
 */
#include "platform/run_elevated.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_folder.hpp"

namespace halvicor::platform {
namespace {

namespace fs = std::filesystem;

TEST(ElevatedParameterText, QuotesOnlyWhatNeedsItAndDoublesEveryBackslashInside) {
  struct Case {
    std::vector<std::string> arguments;
    std::string text;
  };
  // Each argument brings its own leading blank. An empty one, or one with a blank, tab or quote,
  // is quoted, and only then are backslashes doubled: `end \` becomes `"end \\"`, but `end\` stays
  // as it is.
  const Case cases[] = {
      {{"/S"}, " /S"},
      {{}, ""},
      {{""}, " \"\""},
      {{"a", "b"}, " a b"},
      {{"C:\\no\\blanks"}, " C:\\no\\blanks"},
      {{"C:\\Program Files\\x"}, " \"C:\\\\Program Files\\\\x\""},
      {{"tab\there"}, " \"tab\there\""},
      {{"say \"hi\""}, " \"say \\\"hi\\\"\""},
      {{"end\\"}, " end\\"},
      {{"end \\"}, " \"end \\\\\""},
  };
  for (const auto& c : cases) EXPECT_EQ(elevated_parameter_text(c.arguments), c.text);
}

TEST(RunElevated, GivesTheProgramsExitCodeAndRunsScriptsWithoutAShebangThroughTheShell) {
  testing::TempFolder folder;
  auto script = folder.path() / "installer";
  // The code tells the calls apart: 9 for a wrong first argument, 8 for a wrong count, 42 when /S
  // came alone.
  std::ofstream(script) << "[ \"$1\" = /S ] || exit 9\n[ $# -eq 1 ] || exit 8\nexit 42\n";
  fs::permissions(script, fs::perms::owner_all);

  EXPECT_EQ(run_elevated(script, {"/S"}, true), 42);
  EXPECT_EQ(run_elevated(script, {"/X"}, false), 9);
  EXPECT_EQ(run_elevated("/bin/false", {}, true), 1);
  EXPECT_EQ(run_elevated(folder.path() / "absent", {"/S"}, true), -1);
}

}  // namespace
}  // namespace halvicor::platform
