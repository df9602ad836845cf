// The driver ends as the program does: an exit or a restart is its last line,
// whether or not more input is coming.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "support/bin_dir.hpp"
#include "support/log_messages.hpp"
#include "support/temp_folder.hpp"

namespace halvicor {
namespace {

using nlohmann::json;

struct DriverRun {
  std::vector<json> lines;
  int status = -1;
};

// Runs the driver with `script` talking to it: `send LINE` writes a request,
// `await ID` passes the driver's lines on up to the answer with that id. Then
// the rest of its lines follow while its input is still held open: the run
// ends when the driver ends by itself, and its status is the driver's. A
// driver that waits for its input to close instead is stopped after 60 s, and
// the run fails.
DriverRun run_driver(const std::filesystem::path& folder, const std::string& script) {
  const auto driver = testing::bin_dir() / "halvicor-invoke";
  const auto file = folder / "talk.sh";
  std::ofstream(file) << "coproc driver { exec '" << driver.string() << "' 2>/dev/null; }\n"
                      << "pid=$driver_PID\n"
                      << "exec 3>&${driver[1]} 4<&${driver[0]}\n"
                      // A request after the driver has ended goes nowhere; the
                      // script goes on to read what the driver said.
                      << "trap '' PIPE\n"
                      << "send() { printf '%s\\n' \"$1\" >&3 2>/dev/null || true; }\n"
                      << "await() {\n"
                      << "  while IFS= read -r line <&4; do\n"
                      << "    printf '%s\\n' \"$line\"\n"
                      << "    [[ $line == *'\"id\":'\"$1\"'}' ]] && return 0\n"
                      << "  done\n"
                      << "  return 1\n"
                      << "}\n"
                      << script << "\n"
                      << "cat <&4\n"
                      << "wait \"$pid\"\n";
  const std::string command = "timeout 60 bash '" + file.string() + "'";
  DriverRun run;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  std::string text;
  char buffer[4096];
  while (auto n = std::fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
  run.status = ::pclose(pipe);
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) run.lines.push_back(json::parse(line));
  return run;
}

class InvokeExitsTest : public ::testing::Test {
 protected:
  testing::TempFolder folder;
};

TEST_F(InvokeExitsTest, QuitTakesTheTunnelDownAndEndsTheDriver) {
  // The quit comes once the tunnel is up, and the call after it is never answered.
  auto run = run_driver(
      folder.path(),
      R"(send '{"cmd":"connect","args":{"configText":"[Interface]\nPrivateKey = k\nAddress = 10.8.0.2/32\n[Peer]\nPublicKey = p\nAllowedIPs = 0.0.0.0/0\nEndpoint = e:1\n"},"id":1}'
await 1
send '{"cmd":"set_tray_labels","args":{"labels":{"show":"a","quit":"b"}},"id":2}'
send '{"cmd":"quit_app","id":3}'
send '{"cmd":"log_line","args":{"message":"too late"},"id":4}')");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.lines,
            (std::vector<json>{json{{"reply", "10.8.0.2"}, {"id", 1}},
                               json{{"error", "the tray icon is not available"}, {"id", 2}}, json{{"exit", 0}}}));
  auto log = testing::log_messages();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), "disconnect: tunnel down");
}

TEST_F(InvokeExitsTest, RelaunchIsTheLastWord) {
  auto run = run_driver(folder.path(), R"(send '{"cmd":"relaunch","id":1}')");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.lines, (std::vector<json>{json{{"restart", true}}}));
}

}  // namespace
}  // namespace halvicor
