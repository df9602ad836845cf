// The driver ends as the program does: an exit or a restart is its last line,
// whether or not more input is coming.
#include <gtest/gtest.h>

#include <cstdio>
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

// Feeds `script` (shell commands that print request lines) to the driver and
// then keeps its input open for 30 s more.
DriverRun run_driver(const std::string& script) {
  const auto driver = testing::bin_dir() / "halvicor-invoke";
  const std::string command =
      "bash -c \"exec '" + driver.string() + "' < <(" + script + "; exec sleep 30)\" 2>/dev/null";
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
  const auto started = std::chrono::steady_clock::now();
  auto run = run_driver(
      R"(printf '%s\n' '{\"cmd\":\"connect\",\"args\":{\"configText\":\"[Interface]\\nPrivateKey = k\\nAddress = 10.8.0.2/32\\n[Peer]\\nPublicKey = p\\nAllowedIPs = 0.0.0.0/0\\nEndpoint = e:1\\n\"},\"id\":1}'; sleep 1; printf '%s\n' '{\"cmd\":\"set_tray_labels\",\"args\":{\"labels\":{\"show\":\"a\",\"quit\":\"b\"}},\"id\":2}' '{\"cmd\":\"quit_app\",\"id\":3}' '{\"cmd\":\"log_line\",\"args\":{\"message\":\"too late\"},\"id\":4}')");
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.lines,
            (std::vector<json>{json{{"reply", "10.8.0.2"}, {"id", 1}},
                               json{{"error", "the tray icon is not available"}, {"id", 2}}, json{{"exit", 0}}}));
  auto log = testing::log_messages();
  EXPECT_EQ(log.back(), "disconnect: tunnel down");
}

TEST_F(InvokeExitsTest, RelaunchIsTheLastWord) {
  auto run = run_driver(R"(printf '%s\n' '{\"cmd\":\"relaunch\",\"id\":1}')");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.lines, (std::vector<json>{json{{"restart", true}}}));
}

}  // namespace
}  // namespace halvicor
