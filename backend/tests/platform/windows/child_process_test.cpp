/*
 * Starts the test child program and checks what passes between it and ChildProcess: stream data,
 * exit codes, arguments, handles and environment. The child's first argument chooses what it does,
 * and what it received comes back through its output pipe or its exit code. The echo mode reads
 * until its input ends, so a test that gives it a pipe must close that pipe before the child can
 * finish.
 */
#include "platform/child_process.hpp"

#include <gtest/gtest.h>
#include <windows.h>

#include <thread>

#include "platform/windows/wide.hpp"
#include "support/temp_folder.hpp"
#include "support/test_child.hpp"
#include "support/wine.hpp"

namespace halvicor::platform {
namespace {

using testing::parse_report;
using testing::read_to_end;
using testing::test_child;

ChildProcess start(const std::vector<std::string>& arguments, ChildStreams streams = {}) {
  auto child = ChildProcess::start(test_child(), arguments, streams);
  if (!child.ok()) throw std::runtime_error("could not start the test child: " + child.error());
  return std::move(child.value());
}

TEST(WindowsChildProcess, InputReachesTheChildAndBothOutputStreamsComeBack) {
  // More than a pipe's buffer, so the writes block until the child reads.
  std::string input;
  // Numbered lines make a lost, repeated or misplaced block show up in the comparison.
  for (int i = 0; input.size() < 300'000; ++i) input += "line " + std::to_string(i) + "\n";
  auto child = start({"echo"});
  // The writing needs a thread of its own. The child echoes while it reads, so once both pipes are
  // full it stops reading, and a write on the test's thread would never get to the reads below.
  std::jthread writer([&] {
    EXPECT_TRUE(child.input.write_all(input).ok());
    child.input.close();
  });
  EXPECT_EQ(read_to_end(child.output), input);
  // Reading this stream second cannot stall the child, because the four bytes of its error text
  // fit into the pipe unread.
  EXPECT_EQ(read_to_end(child.error), "done");
  auto code = child.wait();
  ASSERT_TRUE(code.ok()) << code.error();
  EXPECT_EQ(code.value(), 0U);
}

TEST(WindowsChildProcess, ExitCodesComeBackWhole) {
  // 259 is STILL_ACTIVE, which the exit code query also answers for a running process.
  for (std::uint32_t expected : {0U, 1U, 42U, 259U, 0xC0000005U, 0xFFFFFFFFU}) {
    auto child = start({"exit", std::to_string(expected)});
    // The large codes go out as decimal text, 0xC0000005 as 3221225477, and must come back without
    // being cut or turned negative.
    auto code = child.wait();
    ASSERT_TRUE(code.ok()) << code.error();
    EXPECT_EQ(code.value(), expected);
    // For 259 this holds only if the end of the process is judged by something other than its exit
    // code.
    auto exited = child.has_exited();
    ASSERT_TRUE(exited.ok());
    EXPECT_TRUE(exited.value());
  }
}

TEST(WindowsChildProcess, TerminatedChildReportsTheGivenCode) {
  auto child = start({"sleep"}, {ChildStream::null_device, ChildStream::null_device, ChildStream::null_device});
  // The child sleeps without limit, so "not ended" is certain here and does not depend on timing.
  auto running = child.has_exited();
  ASSERT_TRUE(running.ok());
  EXPECT_FALSE(running.value());
  ASSERT_TRUE(child.terminate(1).ok());
  auto code = child.wait();
  ASSERT_TRUE(code.ok()) << code.error();
  EXPECT_EQ(code.value(), 1U);
}

TEST(WindowsChildProcess, TerminatingAChildThatHasEndedSucceedsAndKeepsItsCode) {
  auto child = start({"exit", "7"}, {ChildStream::null_device, ChildStream::null_device, ChildStream::null_device});
  // A minute only ends a test whose child never ends; Wine on a busy machine is slow.
  for (int i = 0; i < 6000 && !child.has_exited().value(); ++i) ::Sleep(10);
  ASSERT_TRUE(child.has_exited().value());
  // The child has ended by itself with 7, so this must report success and its 1 must not replace
  // that code.
  auto terminated = child.terminate(1);
  EXPECT_TRUE(terminated.ok()) << terminated.error();
  auto code = child.wait();
  ASSERT_TRUE(code.ok());
  EXPECT_EQ(code.value(), 7U);
}

TEST(WindowsChildProcess, ArgumentsArriveAsGiven) {
  // Windows hands a process one command line, which the C runtime splits again. `C:\Program
  // Files\x\` needs quotes for its blank, and then its last backslash must be doubled or it would
  // escape the closing quote.
  const std::vector<std::string> arguments = {
      "plain",
      "",
      "two words",
      "tab\there",
      "quote \" inside",
      "\"",
      "trailing backslash\\",
      "C:\\Program Files\\x\\",
      "back\\\\\"slashes",
      "\xD9\x81\xD8\xA7\xDB\x8C\xD9\x84 \xE2\x82\xAC \xF0\x9F\x98\x80",
  };
  std::vector<std::string> command = {"args", "-"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  auto child = start(command);
  child.input.close();
  std::string expected;
  // The child ends each argument with a NUL, so the borders stay visible and the empty argument
  // appears as a lone NUL.
  for (const auto& argument : arguments) expected += argument + '\0';
  EXPECT_EQ(read_to_end(child.output), expected);
  EXPECT_EQ(child.wait().value(), 0U);
}

TEST(WindowsChildProcess, NullDeviceGivesAnEmptyInputAndSwallowsOutput) {
  auto child = start({"echo", "5"}, {ChildStream::null_device, ChildStream::null_device, ChildStream::null_device});
  EXPECT_FALSE(child.input.is_open());
  EXPECT_FALSE(child.output.is_open());
  EXPECT_FALSE(child.error.is_open());
  // The echo mode exits only after its input has ended, so getting the 5 at all shows that the
  // null device gave the end at once.
  EXPECT_EQ(child.wait().value(), 5U);
}

TEST(WindowsChildProcess, ChildGetsNoConsoleWindowNoOtherHandleAndTheProgramsEnvironment) {
  testing::TempFolder folder;
  auto held = folder.path() / L"inheritable.txt";
  // TRUE makes the handle inheritable, so a start that passed on all inheritable handles would
  // give it to the child.
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE file = ::CreateFileW(held.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  ::SetEnvironmentVariableW(L"HALVICOR_CHILD_PROBE", L"\u0641\u0627 value");
  // An inherited handle keeps its value in the child, so the number is enough for the child to
  // test whether it names a disk file there.
  auto child = start({"report", "-", std::to_string(reinterpret_cast<std::uintptr_t>(file))});
  ::SetEnvironmentVariableW(L"HALVICOR_CHILD_PROBE", nullptr);
  child.input.close();
  auto report = parse_report(read_to_end(child.output));
  EXPECT_EQ(child.wait().value(), 0U);
  ::CloseHandle(file);

  EXPECT_EQ(report["console_window"], "0");
  EXPECT_EQ(report["parent_handle"], "0") << "an inheritable handle of the program reached the child";
  EXPECT_EQ(report["probe"], "\xD9\x81\xD8\xA7 value");
  wchar_t folder_here[MAX_PATH * 4];
  DWORD length = ::GetCurrentDirectoryW(MAX_PATH * 4, folder_here);
  // The start names no folder, so the child must report the program's current one.
  EXPECT_EQ(report["folder"], narrow(std::wstring_view(folder_here, length)));
}

TEST(WindowsChildProcess, MissingProgramFailsWithTheSystemsText) {
  testing::TempFolder folder;
  auto started = ChildProcess::start(folder.path() / L"absent.exe", {});
  ASSERT_FALSE(started.ok());
  // Only the ending is compared, because the system's text before it depends on the language.
  EXPECT_TRUE(started.error().ends_with("(os error 2)")) << started.error();
}

TEST(WindowsChildProcess, ExecutableNamesEndInExe) { EXPECT_EQ(executable_file_name("xray"), L"xray.exe"); }

}  // namespace
}  // namespace halvicor::platform
