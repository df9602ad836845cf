#include "proxy/captured_run.hpp"

#include <gtest/gtest.h>

namespace halvicor::proxy {
namespace {

using namespace std::chrono_literals;

Result<CapturedRun> shell(const std::string& script, std::chrono::milliseconds limit = 5s) {
  return run_captured("/bin/sh", {"-c", script}, limit);
}

TEST(CapturedRun, OutputIsReadWholeWhileTheChildRuns) {
  // Far more than a pipe holds: a run that waited before reading would never end.
  auto run = shell("head -c 1000000 /dev/zero | tr '\\0' x; echo; echo to-stderr >&2; exit 3");
  ASSERT_TRUE(run.ok()) << run.error();
  EXPECT_EQ(run.value().exit_code, 3U);
  EXPECT_FALSE(run.value().killed);
  EXPECT_FALSE(run.value().succeeded());
  EXPECT_EQ(run.value().output, std::string(1000000, 'x') + "\n");
}

TEST(CapturedRun, StandardInputIsEmpty) {
  auto run = shell("cat; echo done");
  ASSERT_TRUE(run.ok()) << run.error();
  EXPECT_TRUE(run.value().succeeded());
  EXPECT_EQ(run.value().output, "done\n");
}

TEST(CapturedRun, AChildThatDoesNotEndInTimeIsKilled) {
  struct Case {
    const char* name;
    std::string script;
  };
  const Case cases[] = {
      {"silent and hung", "exec sleep 30"},
      {"hung after some output", "echo partial; exec sleep 30"},
      {"its output held open by a child of its own", "sleep 30 & echo hi"},
  };
  for (const auto& c : cases) {
    const auto started = std::chrono::steady_clock::now();
    auto run = shell(c.script, 300ms);
    ASSERT_TRUE(run.ok()) << c.name << ": " << run.error();
    EXPECT_TRUE(run.value().killed) << c.name;
    EXPECT_FALSE(run.value().succeeded()) << c.name;
    // Killed at the limit, not left to end by itself 30 s on; a busy machine
    // may take seconds over the limit.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 20s) << c.name;
  }
}

TEST(CapturedRun, AProgramThatCannotStartFailsWithTheSystemsText) {
  auto run = run_captured("/nonexistent/xray", {"version"}, 1s);
  ASSERT_FALSE(run.ok());
  EXPECT_NE(run.error().find("No such file or directory"), std::string::npos) << run.error();
}

}  // namespace
}  // namespace halvicor::proxy
