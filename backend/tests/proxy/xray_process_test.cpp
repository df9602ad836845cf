#include "proxy/xray_process.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "platform/process_info.hpp"
#include "support/bin_dir.hpp"
#include "support/log_messages.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_folder.hpp"

namespace halvicor::proxy {
namespace {

namespace fs = std::filesystem;
using testing::eventually;
using testing::log_messages_starting;
using testing::ScopedEnv;
using testing::TempFolder;
using Lines = std::vector<std::string>;

fs::path standin_core() { return testing::standin_xray(); }

// The stream is a temporary, so the file is closed when its statement ends. That matters for
// scripts, since Linux refuses to execute a file that is still open for writing.
void write_file(const fs::path& path, const std::string& text, bool executable = false) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
  if (executable) fs::permissions(path, fs::perms::owner_all);
}

class XrayProcessTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::prepare_process(); }

  // Throws on a failed start because gtest's ASSERT macros work only in functions that return
  // void; the exception ends the test instead.
  static XrayProcess spawn(const fs::path& exe, const std::string& config = "{}") {
    auto spawned = spawn_xray(exe, config, 0);
    if (!spawned.ok()) throw std::runtime_error(spawned.error());
    return std::move(spawned.value());
  }

  // Once the core has ended, its two readers let go of the ring after their last line.
  static void wait_for_readers(const XrayProcess& process) {
    // The one owner left is the process object itself. A failed ASSERT leaves only this helper, so
    // the calling test still runs on to its own checks.
    ASSERT_TRUE(eventually([&] { return process.recent_lines().use_count() == 1; })) << "readers still running";
  }

  static void wait_until_ended(XrayProcess& process) {
    // A query that fails counts as not ended and is tried again until the waiting gives up.
    ASSERT_TRUE(eventually([&] {
      auto exited = process.child().has_exited();
      return exited.ok() && exited.value();
    }));
  }

  // As a fixture member it is destroyed after the test body's locals, so a core started from a
  // file in it is stopped first.
  TempFolder folder;
};

TEST_F(XrayProcessTest, OutputLinesAreLoggedAndTheLastEightKept) {
  struct Case {
    const char* name;
    std::optional<std::string> out;
    std::optional<std::string> err;
    Lines logged;
    Lines kept;
  };
  std::string twelve;
  Lines twelve_logged;
  for (int i = 1; i <= 12; ++i) {
    twelve += "line " + std::to_string(i) + "\n";
    twelve_logged.push_back("[xray] line " + std::to_string(i));
  }
  // The log gets the tag and escaped text, the ring gets the bare line with its control
  // characters. The byte FF can never occur in UTF-8 and becomes U+FFFD, the three bytes EF BF BD,
  // in both places.
  const Case cases[] = {
      {"blank lines are skipped", " \t \n\n\t\nvalue\n", {}, {"[xray] value"}, {"value"}},
      {"text keeps its blanks", "  padded  \n", {}, {"[xray]   padded  "}, {"  padded  "}},
      {"line end CR LF", "one\r\ntwo\r\n", {}, {"[xray] one", "[xray] two"}, {"one", "two"}},
      {"a CR or an escape inside a line is kept, and logged escaped",
       "a\rb\x1b[2J\n",
       {},
       {"[xray] a\\rb\\x1b[2J"},
       {"a\rb\x1b[2J"}},
      {"last line without a line end", "first\nlast", {}, {"[xray] first", "[xray] last"}, {"first", "last"}},
      {"not UTF-8: replaced, and reading goes on",
       "bad \xFF byte\nafter\n",
       {},
       {"[xray] bad \xEF\xBF\xBD byte", "[xray] after"},
       {"bad \xEF\xBF\xBD byte", "after"}},
      {"standard error has its own tag",
       {},
       "Failed to start: boom\n",
       {"[xray!] Failed to start: boom"},
       {"Failed to start: boom"}},
      {"twelve lines: all logged, lines 5 to 12 kept",
       twelve,
       {},
       twelve_logged,
       {"line 5", "line 6", "line 7", "line 8", "line 9", "line 10", "line 11", "line 12"}},
  };
  for (const auto& c : cases) {
    // The expected list holds this case's lines alone, so lines left by the case before would fail
    // the comparison.
    fs::remove(folder.path() / "pelvane-vpn-core.log");
    // A child receives its environment when it starts, so these values have to be in place before
    // the spawn.
    ScopedEnv out("HALVICOR_XRAY_RUN_STDOUT", c.out);
    ScopedEnv err("HALVICOR_XRAY_RUN_STDERR", c.err);
    ScopedEnv exit_code("HALVICOR_XRAY_RUN_EXIT", "0");
    auto process = spawn(standin_core());
    wait_for_readers(process);
    EXPECT_EQ(log_messages_starting("[xray"), c.logged) << c.name;
    EXPECT_EQ(process.recent_lines()->lines(), c.kept) << c.name;
  }
}

TEST_F(XrayProcessTest, BothStreamsShareTheRing) {
  ScopedEnv out("HALVICOR_XRAY_RUN_STDOUT", "out 1\nout 2\n");
  ScopedEnv err("HALVICOR_XRAY_RUN_STDERR", "err 1\n");
  ScopedEnv exit_code("HALVICOR_XRAY_RUN_EXIT", "0");
  auto process = spawn(standin_core());
  wait_for_readers(process);
  // Two pipes are read independently, so the order between the streams is not fixed. Sorting
  // leaves only the question whether all three lines reached the one ring.
  auto kept = process.recent_lines()->lines().value();
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, (Lines{"err 1", "out 1", "out 2"}));
}

// A running core that is stopped reports 1, while one that ended by itself keeps its own code,
// here 3. The list has exactly two lines, so the release after each explicit stop adds none.
TEST_F(XrayProcessTest, StopLogsHowTheCoreEnded) {
  {
    auto process = spawn(standin_core());
    stop_xray(process);
  }
  {
    ScopedEnv exit_code("HALVICOR_XRAY_RUN_EXIT", "3");
    auto process = spawn(standin_core());
    // Without this wait the stop could catch the second core still running, and its code 3 would
    // not be certain.
    wait_until_ended(process);
    stop_xray(process);
    wait_for_readers(process);
  }
  EXPECT_EQ(log_messages_starting("xray: "), (Lines{"xray: stopped (exit code: 1)", "xray: stopped (exit code: 3)"}));
}

// A core stopped while its output is still in the pipes: the readers drain it
// before the stop returns, so the stop's own line is the last of that core.
TEST_F(XrayProcessTest, NothingOfAStoppedCoreIsLoggedAfterTheStop) {
  // 120,000 bytes are more than the 64 KiB a Linux pipe holds by default, yet still below the 128
  // KiB Linux usually allows for one environment string. A much larger text would make the start
  // fail.
  std::string many_lines;
  while (many_lines.size() < 120'000) many_lines += "x\n";
  ScopedEnv out("HALVICOR_XRAY_RUN_STDOUT", many_lines);
  ScopedEnv hang("HALVICOR_XRAY_RUN_HANG", "1");
  auto process = spawn(standin_core());
  // Waits for the first line, so that the stop falls into a core whose output is already flowing.
  ASSERT_TRUE(eventually([] { return !log_messages_starting("[xray] x").empty(); }));
  stop_xray(process);
  // Taken right after the stop and compared once the readers have let go: a line logged late would
  // make the second count larger.
  auto at_stop = testing::log_messages();
  wait_for_readers(process);
  EXPECT_EQ(testing::log_messages().size(), at_stop.size());
  ASSERT_FALSE(at_stop.empty());
  EXPECT_EQ(at_stop.back(), "xray: stopped (exit code: 1)");
}

TEST_F(XrayProcessTest, ReleasingStopsOnlyACoreThatStillRuns) {
  {
    ScopedEnv exit_code("HALVICOR_XRAY_RUN_EXIT", "0");
    auto ended = spawn(standin_core());
    // The core must have ended before the scope closes, or its release would count as stopping a
    // running one and log a line.
    wait_until_ended(ended);
  }
  EXPECT_EQ(log_messages_starting("xray: "), Lines{});
  { auto running = spawn(standin_core()); }
  EXPECT_EQ(log_messages_starting("xray: "), Lines{"xray: stopped (exit code: 1)"});
}

TEST_F(XrayProcessTest, MovingOneCoreOverAnotherStopsTheFirst) {
  std::optional<XrayProcess> held = spawn(standin_core());
  // The optional already holds a value, so this is a move assignment into that XrayProcess and not
  // a new construction. The assignment has to stop the core it replaces; the moved-from temporary
  // must log nothing.
  held = spawn(standin_core());
  EXPECT_EQ(log_messages_starting("xray: "), Lines{"xray: stopped (exit code: 1)"});
  held.reset();
  EXPECT_EQ(log_messages_starting("xray: ").size(), 2U);
}

TEST_F(XrayProcessTest, AnEmptyConfigurationIsWrittenAsNothingAndInputClosed) {
  auto process = spawn(standin_core(), "");
  // A core reading its configuration waits for the end of input. If the input stayed open, it
  // would never end and this wait would fail.
  wait_until_ended(process);
  wait_for_readers(process);
  auto kept = process.recent_lines()->lines().value();
  ASSERT_EQ(kept.size(), 1U);
  EXPECT_TRUE(kept[0].starts_with("Failed to start: failed to load config: ")) << kept[0];
  stop_xray(process);
  EXPECT_EQ(log_messages_starting("xray: "), Lines{"xray: stopped (exit code: 23)"});
}

TEST_F(XrayProcessTest, ACoreThatPrintsBeforeReadingCannotHoldUpTheStart) {
  // More output than a pipe holds, before the core reads a configuration that
  // is itself more than a pipe holds.
  auto core = folder.path() / "chatty-core";
  // Prints 300,000 characters as one line, then reads its input to the end and only then reports.
  // If the parent wrote the configuration with nobody reading the output, each side would wait on
  // a full pipe. The final line also shows that the input was closed, since cat returns only then.
  write_file(core, "#!/bin/sh\nhead -c 300000 /dev/zero | tr '\\0' x\necho\ncat >/dev/null\necho read-all >&2\n", true);
  auto process = spawn(core, std::string(1 << 20, ' '));
  EXPECT_TRUE(eventually([] { return !log_messages_starting("[xray!] read-all").empty(); }));
  stop_xray(process);
}

TEST_F(XrayProcessTest, AFailedConfigurationWriteStopsTheChild) {
  // The program exits without reading. The 1,048,576 bytes cannot fit in the pipe, so the write
  // has to fail; a short text could vanish into the pipe's buffer and look sent. The error is
  // returned only while SIGPIPE does not end the test process.
  auto spawned = spawn_xray("/bin/true", std::string(1 << 20, ' '), 0);
  ASSERT_FALSE(spawned.ok());
  EXPECT_EQ(spawned.error(), "could not send the config to xray: Broken pipe (os error 32)");
  EXPECT_EQ(log_messages_starting("xray: "), Lines{"xray: stopped (exit code: 0)"});
}

TEST_F(XrayProcessTest, AStartThatFailsNamesThePath) {
  auto spawned = spawn_xray("/nonexistent/xray", "{}", 0);
  ASSERT_FALSE(spawned.ok());
  EXPECT_EQ(spawned.error(), "could not start xray at /nonexistent/xray: No such file or directory (os error 2)");
}

TEST(XrayExitCode, BitThirtyOneSwitchesToHexadecimal) {
  // 0x7FFFFFFF is the largest code with bit 31 clear and stays decimal; the next one, 0x80000000,
  // is the first in hexadecimal.
  const std::pair<std::uint32_t, const char*> cases[] = {
      {0, "exit code: 0"},
      {1, "exit code: 1"},
      {0x7FFFFFFF, "exit code: 2147483647"},
      {0x80000000, "exit code: 0x80000000"},
      {0xC0000005, "exit code: 0xc0000005"},
  };
  for (const auto& [code, text] : cases) EXPECT_EQ(describe_exit_code(code), text);
}

TEST(XrayErrorLine, MatchesFailedErrorOrPanicInAnyCase) {
  // The words match anywhere in a line, also inside longer ones such as "errors" and "panicked",
  // but not when split by a blank.
  const std::pair<const char*, bool> cases[] = {
      {"Failed to start: boom", true},
      {"an ERROR occurred", true},
      {"goroutine Panic", true},
      {"3 errors", true},
      {"panicked at main.go", true},
      {"FaIlEd", true},
      {"started", false},
      {"err or", false},
      {"", false},
  };
  for (const auto& [line, expected] : cases) EXPECT_EQ(is_error_line(line), expected) << line;
}

TEST(LocateXray, BesideTheProgramFirstThenTheFallbackFolder) {
  TempFolder folder;
  const auto program = folder.path() / "app" / "halvicor";
  const auto beside = folder.path() / "app" / platform::executable_file_name("xray");
  const auto fallback = folder.path() / "binaries";
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, bool>> entries;  // path under the folder, is a directory
    std::optional<fs::path> found;
  };
  const Case cases[] = {
      {"beside the program wins", {{"app/xray", false}, {"binaries/xray-linux", false}}, beside},
      {"a folder beside does not count", {{"app/xray", true}, {"binaries/xray-linux", false}}, fallback / "xray-linux"},
      {"name beginning with capital X does not count", {{"binaries/Xray", false}}, std::nullopt},
      {"a folder in the fallback does not count", {{"binaries/xray-dir", true}}, std::nullopt},
      {"nothing anywhere", {}, std::nullopt},
  };
  for (const auto& c : cases) {
    // Both folders start afresh, so no entry reaches the next case. The fallback folder exists
    // only if a case puts something in it, so the last case also covers a missing one.
    fs::remove_all(folder.path() / "app");
    fs::remove_all(fallback);
    fs::create_directories(folder.path() / "app");
    for (const auto& [entry, directory] : c.entries) {
      if (directory) {
        fs::create_directories(folder.path() / entry);
      } else {
        write_file(folder.path() / entry, "core");
      }
    }
    // No file is ever written at the program's path; the search needs only the folder it lies in.
    auto located = locate_xray_in(program, fallback);
    if (c.found) {
      ASSERT_TRUE(located.ok()) << c.name << ": " << located.error();
      EXPECT_EQ(located.value(), *c.found) << c.name;
    } else {
      ASSERT_FALSE(located.ok()) << c.name;
      EXPECT_EQ(located.error(),
                "xray core not found — run `make build` (looked beside the app and in " + fallback.string() + ")")
          << c.name;
    }
  }
}

TEST(LocateXray, FindsTheStandInBesideTheTests) {
  auto located = locate_xray();
  ASSERT_TRUE(located.ok()) << located.error();
  EXPECT_EQ(located.value(), standin_core());
}

}  // namespace
}  // namespace halvicor::proxy
