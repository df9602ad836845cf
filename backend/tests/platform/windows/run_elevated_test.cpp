/*
 * Starts the test child through run_elevated and checks the exit code, the elevation, the window
 * state and the arguments it receives. The exit code comes back as the return value; whatever else
 * the child saw it writes to a file in a TempFolder, whose path is passed as an argument and which
 * is read once run_elevated has returned.
 */
#include "platform/run_elevated.hpp"

#include <gtest/gtest.h>

#include "platform/path_text.hpp"
#include "support/elevation.hpp"
#include "support/temp_folder.hpp"
#include "support/test_child.hpp"
#include "support/wine.hpp"

namespace halvicor::platform {
namespace {

using testing::parse_report;
using testing::read_file;
using testing::test_child;
using testing::this_process_is_elevated;

TEST(WindowsRunElevated, ExitCodeOfTheProgramOrMinusOne) {
  testing::TempFolder folder;
  struct Case {
    const char* what;
    std::filesystem::path program;
    std::vector<std::string> arguments;
    std::int32_t expected;
  };
  // Exit codes are unsigned 32-bit values on Windows but come back signed. The child gets
  // 0xC0000005 as the decimal text 3221225477, and the result must have the same bits, which read
  // as -1073741819. The absent program shows that a failed start gives -1.
  const Case cases[] = {
      {"success", test_child(), {"exit", "0"}, 0},
      {"a failure code", test_child(), {"exit", "7"}, 7},
      {"a code with bit 31 set", test_child(), {"exit", std::to_string(0xC0000005U)}, std::int32_t(0xC0000005U)},
      {"a program that does not exist", folder.path() / L"absent.exe", {}, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(run_elevated(c.program, c.arguments, false), c.expected) << c.what;
}

TEST(WindowsRunElevated, ProgramRunsElevatedWithTheRequestedWindow) {
  testing::TempFolder folder;
  // On Windows the test itself may run either way; Wine runs every process elevated.
  if (testing::under_wine()) {
    EXPECT_TRUE(this_process_is_elevated());
  }
  for (bool show : {true, false}) {
    auto report_file = folder.path() / L"report.txt";
    ASSERT_EQ(run_elevated(test_child(), {"report", path_text(report_file)}, show), 0);
    auto report = parse_report(read_file(report_file));
    // Indexing the map with a key the child didn't write gives an empty string, so a missing line
    // fails the comparison instead of throwing.
    EXPECT_EQ(report["elevated"], "1");
    EXPECT_EQ(report["show"], show ? "1" : "0") << "SW_SHOWNORMAL or SW_HIDE";
  }
}

TEST(WindowsRunElevated, ArgumentsArriveThroughTheParameterText) {
  testing::TempFolder folder(L"with blank \u0641\u0627");
  // The blank in the folder name makes this path a quoted argument too. Its backslashes therefore
  // arrive doubled, which Windows accepts in a path, so the child still opens the right file.
  auto out = folder.path() / L"args.bin";
  // Covers an empty argument, blanks, inner quotes and non-ASCII text. The path with backslashes
  // has no blank, so it isn't quoted and its backslashes arrive single.
  const std::vector<std::string> arguments = {
      "/S", "", "two words", "C:\\dir\\file", "say \"hi\"", "\xD9\x81\xD8\xA7\xDB\x8C\xD9\x84"};
  std::vector<std::string> command = {"args", path_text(out)};
  command.insert(command.end(), arguments.begin(), arguments.end());
  ASSERT_EQ(run_elevated(test_child(), command, false), 0);

  std::string expected;
  // A NUL after each argument keeps the boundaries visible: the empty one shows up as two NULs in
  // a row after "/S".
  for (const auto& argument : arguments) expected += argument + '\0';
  EXPECT_EQ(read_file(out), expected);
}

TEST(WindowsRunElevated, BackslashesInsideQuotesArriveDoubled) {
  // The parameter text doubles every backslash of a quoted argument, which the
  // C runtime then keeps as two.
  testing::TempFolder folder;
  auto out = folder.path() / L"args.bin";
  ASSERT_EQ(run_elevated(test_child(), {"args", path_text(out), "C:\\Program Files\\app"}, false), 0);
  EXPECT_EQ(read_file(out), std::string("C:\\\\Program Files\\\\app") + '\0');
}

}  // namespace
}  // namespace halvicor::platform
