/*
 * Exercises core_log_path, append_core_log, append_line_limited and touch_file on real files. The
 * fixture's TempFolder redirects TMP and TEMP before a test body runs, so the path the core log
 * works out for itself and the path the tests pass by hand are the same file. Tests put that file,
 * or something else of the same name, into a known state, call the log functions, then read the
 * raw bytes back. Where Wine is known to behave differently, a test either skips itself or expects
 * Wine's answer.
 */
#include "platform/log_file.hpp"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "log/core_log.hpp"
#include "support/temp_folder.hpp"
#include "support/wine.hpp"

namespace halvicor::platform {
namespace {

using testing::read_file;
using testing::TempFolder;
using testing::windows_or_wine;
using testing::write_file;

// Small enough that a test can build content just below, at and above the limit.
constexpr std::uint64_t kLimit = 64;

// Gives a test its own temporary folder and the path at which the core log is expected in it.
class WindowsLogFileTest : public ::testing::Test {
 protected:
  // Must stay declared before log, whose initializer calls folder.path(); members are built in
  // declaration order.
  TempFolder folder;
  std::filesystem::path log = folder.path() / L"pelvane-vpn-core.log";
};

TEST_F(WindowsLogFileTest, CoreLogLandsInTheTemporaryFolderWithTheWindowsProcessId) {
  EXPECT_EQ(core_log_path(), log);
  append_core_log("hello");
  // The process id goes between the brackets as plain decimal digits. Since regex_match has to
  // cover the whole text, a second line, or a carriage return before the newline, fails the test
  // as well.
  const std::regex expected(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z \[)" +
                            std::to_string(::GetProcessId(::GetCurrentProcess())) + R"(\] hello\n)");
  auto text = read_file(log);
  EXPECT_TRUE(std::regex_match(text, expected)) << text;
}

TEST_F(WindowsLogFileTest, TemporaryFolderWithNonAsciiNameIsUsed) {
  // This second TempFolder points TMP at itself after the fixture's folder did, so the line has to
  // land in the folder set last. Its destructor gives TMP back to the fixture's folder.
  TempFolder persian(L"\u0641\u0627\u06CC\u0644 \u0436\u0443\u0440\u043D\u0430\u043B");
  append_core_log("line");
  EXPECT_TRUE(read_file(persian.path() / L"pelvane-vpn-core.log").ends_with("] line\n"));
}

// The size is compared before the line is added, not after. With 64 or 74 bytes present the old
// content goes and the file holds just the new line; with 63 bytes the line is appended and the
// file ends at 68 bytes, above the limit.
TEST_F(WindowsLogFileTest, SizeLimitEmptiesOnlyOnceReached) {
  struct Case {
    std::uint64_t existing;
    // Null means the old content is kept and the line follows it.
    const char* expected;
  };
  const Case cases[] = {
      {kLimit, "next\n"},
      {kLimit + 10, "next\n"},
      {kLimit - 1, nullptr},
  };
  for (const auto& c : cases) {
    std::string before(c.existing, '#');
    write_file(log, before);
    append_line_limited(log, "next\n", kLimit);
    EXPECT_EQ(read_file(log), c.expected ? std::string(c.expected) : before + "next\n") << c.existing;
  }
}

TEST_F(WindowsLogFileTest, OtherProgramsMayHoldTheFileAndDeleteItBetweenLines) {
  write_file(log, "old\n");
  // Stands for another program, such as an editor, that has the file open for reading and writing.
  // Appending succeeds here only if the log is opened with sharing that allows the access this
  // handle already holds; otherwise Windows reports a sharing violation and the line is lost.
  HANDLE reader =
      ::CreateFileW(log.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  append_line_limited(log, "while held\n", kLimit);
  ::CloseHandle(reader);
  EXPECT_EQ(read_file(log), "old\nwhile held\n");

  // No handle of ours stays open, so the deletion takes effect at once.
  ASSERT_TRUE(::DeleteFileW(log.c_str()));
  EXPECT_EQ(::GetFileAttributesW(log.c_str()), INVALID_FILE_ATTRIBUTES);
  // With the file gone, the append has to create it again rather than rely on one made earlier.
  append_line_limited(log, "fresh\n", kLimit);
  EXPECT_EQ(read_file(log), "fresh\n");
}

TEST_F(WindowsLogFileTest, LinesOfConcurrentWritersAreAllKept) {
  if (testing::under_wine()) {
    // Not pinned: how many lines Wine loses depends on timing.
    GTEST_SKIP() << "Wine 8 appends by reading the size and then writing there, so concurrent lines can be lost; "
                    "Windows appends atomically";
  }
  constexpr int kThreads = 8;
  constexpr int kLinesEach = 200;
  {
    // The jthreads join when this vector is destroyed at the end of the block, so the file is read
    // only after the last writer has finished.
    std::vector<std::jthread> writers;
    for (int t = 0; t < kThreads; ++t) {
      writers.emplace_back([&, t] {
        for (int i = 0; i < kLinesEach; ++i) {
          append_line_limited(log, "writer " + std::to_string(t) + " line " + std::to_string(i) + "\n", 1 << 30);
        }
      });
    }
  }
  std::set<std::string> lines;
  std::string text = read_file(log);
  for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.insert(text.substr(start, end - start));
  }
  // 8 * 200 = 1600 distinct lines must be found, so a lost line, or two run together, lowers this
  // figure. The newline count below also catches extra lines, which the set would hide when they
  // repeat.
  EXPECT_EQ(lines.size(), std::size_t{kThreads * kLinesEach});
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), kThreads * kLinesEach);
}

TEST_F(WindowsLogFileTest, TouchCreatesAnEmptyFileAndKeepsAnExistingOne) {
  touch_file(log);
  EXPECT_TRUE(std::filesystem::is_regular_file(log));
  EXPECT_EQ(std::filesystem::file_size(log), 0U);
  // Content placed before the second call shows that touching doesn't truncate.
  write_file(log, "kept");
  touch_file(log);
  EXPECT_EQ(read_file(log), "kept");
}

// Neither call may throw or replace the folder: the line is simply dropped, and nothing is created
// inside the folder either.
TEST_F(WindowsLogFileTest, FolderAtTheLogPathIsLeftAlone) {
  ASSERT_TRUE(std::filesystem::create_directory(log));
  append_line_limited(log, "lost\n", kLimit);
  touch_file(log);
  EXPECT_TRUE(std::filesystem::is_directory(log));
  EXPECT_TRUE(std::filesystem::is_empty(log));
}

TEST_F(WindowsLogFileTest, SymbolicLinkAtTheLogPathIsNotFollowed) {
  auto victim = folder.path() / L"victim.txt";
  write_file(victim, "precious");
  // Elevated, as the program runs, links need no developer mode.
  BOOL made = ::CreateSymbolicLinkW(log.c_str(), victim.c_str(), SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
  ASSERT_TRUE(made) << ::GetLastError();
  // GetFileAttributesW describes a link itself, not its target, so it tells whether a link was
  // really made.
  bool link_exists = ::GetFileAttributesW(log.c_str()) != INVALID_FILE_ATTRIBUTES;
  // Wine 8 reports success but makes no link (it has no reparse points).
  ASSERT_EQ(link_exists, windows_or_wine(true, false));

  // With a link in place, both functions have to leave its target untouched. Without one, as on
  // Wine 8, they work on an ordinary path and the victim check holds trivially.
  append_line_limited(log, "attack\n", kLimit);
  touch_file(log);
  EXPECT_EQ(read_file(victim), "precious");
  if (link_exists) {
    EXPECT_NE(::GetFileAttributesW(log.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, 0U) << "the link itself is kept";
  }
}

}  // namespace
}  // namespace halvicor::platform
