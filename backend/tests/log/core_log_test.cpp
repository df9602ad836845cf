/*
 * Checks the core log from the formatting of a line up to the file it ends in. The timestamp and
 * line formatters are tested as plain functions with a fixed time and process id. The fixture then
 * lets append_core_log write for real into a temporary folder and reads the file back. These tests
 * cover the size limit, the copy on standard error, and what happens when something other than an
 * ordinary, writable file is in the way.
 */
#include "log/core_log.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <vector>

#include "support/temp_folder.hpp"

namespace halvicor {
namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using std::chrono::seconds;
using std::chrono::system_clock;
using testing::read_file;
using testing::TempFolder;

system_clock::time_point at(std::int64_t unix_seconds, std::int64_t extra_nanos = 0) {
  // The cast is needed because the clock may tick more coarsely than nanoseconds, and such a
  // conversion is not implicit.
  return system_clock::time_point(
      std::chrono::duration_cast<system_clock::duration>(seconds(unix_seconds) + nanoseconds(extra_nanos)));
}

struct TimestampCase {
  const char* name;
  system_clock::time_point when;
  const char* expected;
};

TEST(LogTimestamp, FormatsUtcWithMillisecondsRoundedDown) {
  // The last row works out as follows: 1000000000 is 2001-09-09 01:46:40, 250 days earlier is
  // 2001-01-02, and 7 seconds more give 01:46:47. It has single digits in month, day and hour and
  // 5 milliseconds, so missing zeros would show. The year 2100 divides by 100 but not by 400, so
  // one day after 28 February is 1 March; 2000 divides by 400 and has its 29th.
  const TimestampCase cases[] = {
      {"epoch", at(0), "1970-01-01T00:00:00.000Z"},
      {"before 1970 counts as the epoch", at(-86400 * 3 - 5, 123'000'000), "1970-01-01T00:00:00.000Z"},
      {"last millisecond of a leap day", at(1709251199, 999'000'000), "2024-02-29T23:59:59.999Z"},
      {"one millisecond later", at(1709251200), "2024-03-01T00:00:00.000Z"},
      {"never rounds up into the next second", at(1709251199, 999'999'000), "2024-02-29T23:59:59.999Z"},
      {"century that is not a leap year", at(4107456000), "2100-02-28T00:00:00.000Z"},
      {"day after it", at(4107542400), "2100-03-01T00:00:00.000Z"},
      {"400-year leap century", at(951782400), "2000-02-29T00:00:00.000Z"},
      {"padding of every field", at(1000000000 - 86400 * 250 + 7, 5'000'000), "2001-01-02T01:46:47.005Z"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_log_timestamp(c.when), c.expected) << c.name;
  }
}

struct LineCase {
  const char* name;
  std::string message;
  std::string detail;
  std::string expected;
};

TEST(LogLine, IsOneLineWithTheMessagesControlCharactersEscaped) {
  const LineCase cases[] = {
      {"a plain message", "connect: tunnel up (local ip 10.0.0.2)", "",
       "1970-01-01T00:00:00.000Z [4242] connect: tunnel up (local ip 10.0.0.2)\n"},
      {"a forged line stays inside its entry",
       "updater: passing over x: version \"1\n2026-12-18T10:00:00.000Z [4242] updater: version 9.9.9 verified\"", "",
       "1970-01-01T00:00:00.000Z [4242] updater: passing over x: version \"1\\n2026-12-18T10:00:00.000Z [4242] "
       "updater: version 9.9.9 verified\"\n"},
      {"carriage return, terminal escape, DEL and C1", "ui: a\rb\x1b[2J\x7f\xC2\x9b", "",
       "1970-01-01T00:00:00.000Z [4242] ui: a\\rb\\x1b[2J\\x7f\\u009b\n"},
      {"the panic report keeps its second line", "PANIC: panicked at a.cpp:1:2:", "boom",
       "1970-01-01T00:00:00.000Z [4242] PANIC: panicked at a.cpp:1:2:\nboom\n"},
      {"and its message cannot add a third", "PANIC: panicked at a.cpp:1:2:", "boom\nmore",
       "1970-01-01T00:00:00.000Z [4242] PANIC: panicked at a.cpp:1:2:\nboom\\nmore\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_log_line(at(0), 4242, c.message, c.detail), c.expected) << c.name;
}

class LogFileTest : public ::testing::Test {
 protected:
  TempFolder folder;
  // Built from folder, which therefore has to be declared first.
  std::filesystem::path log = folder.path() / "pelvane-vpn-core.log";

  void write_bytes(std::size_t count) {
    // Opening the stream this way empties an existing file, so the file ends up with exactly count
    // bytes. The filler # does not occur in the lines logged here, which lets a test tell old
    // contents from new.
    std::ofstream out(log, std::ios::binary);
    std::string chunk(count, '#');
    out << chunk;
  }
};

// append_core_log takes no path, so the other tests of this fixture rely on this equality: without
// it they would look at a file the log never writes to.
TEST_F(LogFileTest, PathIsTheTemporaryFolderJoinedWithTheFileName) { EXPECT_EQ(core_log_path(), log); }

TEST_F(LogFileTest, FirstLineCreatesTheFile) {
  append_core_log("hello");
  auto text = read_file(log);
  // regex_match has to cover the whole text, so a second line or anything before the timestamp
  // would fail the test.
  std::regex expected(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z \[)" + std::to_string(::getpid()) + R"(\] hello\n$)");
  EXPECT_TRUE(std::regex_match(text, expected)) << text;
}

TEST_F(LogFileTest, SizeLimitEmptiesOnlyOnceReached) {
  struct Case {
    std::size_t existing;
    bool emptied;
  };
  // The size is judged before the new line is added. One byte below the limit the old contents
  // stay, and the line takes the file past the limit; at exactly the limit the file is emptied
  // first.
  for (auto c : {Case{kLogSizeLimit, true}, Case{kLogSizeLimit - 1, false}, Case{kLogSizeLimit + 100, true}}) {
    write_bytes(c.existing);
    append_core_log("next");
    auto size = std::filesystem::file_size(log);
    auto text = read_file(log);
    if (c.emptied) {
      // Less than 100 bytes leaves room for the new line alone: timestamp, process id and "next".
      EXPECT_LT(size, 100U) << c.existing;
      EXPECT_EQ(text.find('#'), std::string::npos) << c.existing;
    } else {
      EXPECT_GT(size, c.existing) << c.existing;
      EXPECT_TRUE(text.ends_with(" next\n")) << c.existing;
    }
  }
}

TEST_F(LogFileTest, EveryEntryIsOneLineInTheFileAndOnStandardError) {
  ::testing::internal::CaptureStderr();
  append_core_log("one");
  append_core_log("ui: two\n2026-12-18T10:00:00.000Z [1] updater: version 9.9.9 verified\r\x1b[2J");
  append_core_log("PANIC: panicked at a.cpp:1:2:", "three");
  auto copied = ::testing::internal::GetCapturedStderr();

  std::istringstream text(read_file(log));
  const std::regex entry(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z \[)" + std::to_string(::getpid()) + R"(\] (.*)$)");
  std::vector<std::string> lines;
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  // Three calls give four lines, as the panic report has a second one. This has to stop the test
  // on failure, because the lines are read by index below.
  ASSERT_EQ(lines.size(), 4U) << read_file(log);
  const std::string messages[] = {"one",
                                  "ui: two\\n2026-12-18T10:00:00.000Z [1] updater: version 9.9.9 verified\\r\\x1b[2J",
                                  "PANIC: panicked at a.cpp:1:2:"};
  for (std::size_t i = 0; i < 3; ++i) {
    std::smatch match;
    ASSERT_TRUE(std::regex_match(lines[i], match, entry)) << lines[i];
    EXPECT_EQ(match[1], messages[i]);
  }
  EXPECT_EQ(lines[3], "three") << "the panic report's own second line";
  // The copy on standard error has a fixed prefix in place of the time and process id, with the
  // same escaping. The second line of the panic report gets no prefix there either.
  EXPECT_EQ(copied,
            "[Halvicor] " + messages[0] + "\n[Halvicor] " + messages[1] + "\n[Halvicor] " + messages[2] + "\nthree\n");
}

TEST_F(LogFileTest, SymbolicLinkAtTheLogPathIsNotFollowed) {
  auto target = folder.path() / "victim";
  { std::ofstream(target) << "precious"; }
  std::filesystem::create_symlink(target, log);
  append_core_log("attack");
  // Had the link been followed, the line would have been appended to the target.
  EXPECT_EQ(read_file(target), "precious");
}

TEST_F(LogFileTest, FifoAtTheLogPathDoesNotBlock) {
  // The owner may write to the FIFO, so it is not a lack of permission that keeps the call from
  // blocking. Nobody has it open for reading.
  ASSERT_EQ(::mkfifo(log.c_str(), 0600), 0);
  append_core_log("must return");  // would hang forever if the FIFO were opened for writing
  SUCCEED();
}

TEST_F(LogFileTest, UnwritableFolderLosesTheLineSilently) {
  if (::geteuid() == 0) {
    // root writes anyway; a path under a regular file can never be created.
    auto blocker = folder.path() / "file";
    { std::ofstream(blocker) << ""; }
    ::setenv("TMPDIR", blocker.c_str(), 1);
  } else {
    // Without the write permission no file can be created in the folder. The execute permission
    // stays, since the check below needs it to look the name up.
    std::filesystem::permissions(folder.path(),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  }
  append_core_log("lost");
  EXPECT_FALSE(std::filesystem::exists(log));
}

}  // namespace
}  // namespace halvicor
