/*
 * Checks how a failure is turned into a report and where the report goes. An exception becomes a
 * PanicInfo with a place and a message, report_panic hands it to the installed hook, and that hook
 * writes to the log and then calls the one set before it. An uncaught exception and the body of a
 * guarded thread end in such a report too. The hook belongs to the whole process, so tests that
 * set one with references to their own locals take it away before they return.
 */
#include "app/panic.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "program/startup.hpp"
#include "support/temp_folder.hpp"

namespace halvicor {
namespace {

TEST(PanicDescription, NamesTheLocationAndThenTheMessage) {
  EXPECT_EQ((PanicInfo{"src/a.cpp", 12, 7, "boom"}.description()), "panicked at src/a.cpp:12:7:\nboom");
  // Without a message the text ends at the colon, with no empty second line.
  EXPECT_EQ((PanicInfo{"src/a.cpp", 12, 7, ""}.description()), "panicked at src/a.cpp:12:7:");
  // A message may quote text from outside: it stays on its one line.
  EXPECT_EQ((PanicInfo{"src/a.cpp", 12, 7, "bad \"x\ny\x1b[2J\""}.description()),
            "panicked at src/a.cpp:12:7:\nbad \"x\\ny\\x1b[2J\"");
}

TEST(PanicInfoFrom, UsesTheThrowSiteOfAPanicAndTheBoundaryOtherwise) {
  // Taken a few lines above the throw, so the line numbers tell the two places apart.
  auto boundary = std::source_location::current();
  PanicInfo from_panic;
  try {
    panic("state damaged");
  } catch (...) {
    from_panic = panic_info_from(std::current_exception(), boundary);
  }
  EXPECT_EQ(from_panic.message, "state damaged");
  EXPECT_NE(from_panic.line, boundary.line());

  // A standard exception does not say where it was thrown, so the place where it was caught stands
  // in.
  auto from_other = panic_info_from(std::make_exception_ptr(std::runtime_error("bad")), boundary);
  EXPECT_EQ(from_other.message, "bad");
  EXPECT_EQ(from_other.line, boundary.line());
}

TEST(PanicHook, LogsThenCallsThePreviousHook) {
  testing::TempFolder folder;
  std::vector<std::string> seen_by_previous;
  // The order matters: install_panic_hook chains to the hook it finds, so the recording one has to
  // be set first.
  set_panic_hook([&](const PanicInfo& info) { seen_by_previous.push_back(info.description()); });
  install_panic_hook();

  report_panic(PanicInfo{"x.cpp", 3, 4, "it broke"});
  // Unescaped, the second half of this message would stand in the log as an entry of its own.
  report_panic(PanicInfo{"x.cpp", 5, 6, "it broke\n2026-12-18T10:00:00.000Z [1] connect: tunnel up"});

  auto log = testing::read_file(folder.path() / "pelvane-vpn-core.log");
  EXPECT_NE(log.find("] PANIC: panicked at x.cpp:3:4:\nit broke\n"), std::string::npos) << log;
  EXPECT_NE(log.find("] PANIC: panicked at x.cpp:5:6:\nit broke\\n2026-12-18T10:00:00.000Z [1] connect: tunnel up\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 4) << "two reports of two lines each";
  ASSERT_EQ(seen_by_previous.size(), 2U);
  EXPECT_EQ(seen_by_previous[0], "panicked at x.cpp:3:4:\nit broke");
  (void)take_panic_hook();
}

TEST(PanicHookDeathTest, TerminateIsLoggedAndThePreviousHandlerStillRuns) {
  testing::TempFolder folder;
  auto log = folder.path() / "pelvane-vpn-core.log";
  // The statement runs in a child process, so neither its hook nor its end touches the other
  // tests, while the log it wrote stays readable here. An exception leaving a std::thread calls
  // std::terminate, and "terminate called" is printed by the standard library's own handler, which
  // shows that it still ran.
  EXPECT_DEATH(
      {
        install_panic_hook();
        std::thread([] { panic("fatal on a thread"); }).join();
      },
      "terminate called");
  auto text = testing::read_file(log);
  EXPECT_NE(text.find("PANIC: panicked at "), std::string::npos) << text;
  EXPECT_NE(text.find("fatal on a thread"), std::string::npos) << text;
}

}  // namespace
}  // namespace halvicor

#include "app/guarded_thread.hpp"

namespace halvicor {
namespace {

TEST(GuardedThread, AFailingBodyIsReportedAndEndsOnlyItsThread) {
  std::vector<PanicInfo> seen;
  set_panic_hook([&](const PanicInfo& info) { seen.push_back(info); });
  // Joining before `seen` is read makes the unlocked vector safe to use from both threads. The
  // empty body that follows must add no report.
  start_guarded_thread([] { panic("reader failed"); }).join();
  start_guarded_thread([] {}).join();
  (void)take_panic_hook();
  ASSERT_EQ(seen.size(), 1U);
  EXPECT_EQ(seen[0].message, "reader failed");
}

}  // namespace
}  // namespace halvicor
