// The command-line driver as a child process: the real start-up, dispatcher
// and runtime, one JSON line per reply.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "support/temp_folder.hpp"

namespace halvicor {
namespace {

using nlohmann::json;

// Runs the driver once to the end: `input` goes to a file that becomes its standard input, and
// each line it prints is parsed as one JSON value. A line that is not JSON makes json::parse
// throw, which fails the calling test. `extra_env` is pasted unchanged in front of the shell
// command, so callers quote its values themselves.
std::vector<json> run_invoke(const std::filesystem::path& tmpdir, const std::string& input,
                             const std::string& extra_env = "") {
  auto input_file = tmpdir / "input.jsonl";
  { std::ofstream(input_file, std::ios::binary) << input; }
  // TMPDIR decides where the driver puts its log, so the tests find that log in their own folder.
  // HALVICOR_BIN_DIR must be set, since std::getenv gives a null pointer otherwise. The paths
  // stand in single quotes for the shell and must not hold one themselves.
  std::string command = extra_env + " TMPDIR='" + tmpdir.string() + "' '" + std::getenv("HALVICOR_BIN_DIR") +
                        "/halvicor-invoke' < '" + input_file.string() + "' 2>/dev/null";
  std::vector<json> lines;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return lines;
  std::string text;
  char buffer[4096];
  while (auto n = std::fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
  // The output is read to its end before pclose, so the driver cannot block on a full pipe. A
  // status of 0 means that it exited normally with code 0, even after requests it had to refuse.
  EXPECT_EQ(::pclose(pipe), 0);
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(json::parse(line));
  return lines;
}

TEST(InvokeDriver, AnswersEveryCallAndEchoesIds) {
  testing::TempFolder folder;
  // Five requests, one of them no JSON at all. That one must still get an answer and must not end
  // the driver.
  auto lines = run_invoke(folder.path(),
                          R"({"cmd":"log_line","args":{"message":"from the driver"},"id":1}
{"cmd":"log_line","args":{},"id":2}
{"cmd":"list_processes","id":3}
{"cmd":"nope","id":4}
not json
)");
  std::map<int, json> by_id;
  for (const auto& line : lines) {
    // The answer to the line that is not JSON has no id to echo, so it is left out here and shows
    // only in the total of five. Looking answers up by id keeps the checks free of the order in
    // which they arrive.
    if (line.contains("id")) by_id[line["id"].get<int>()] = line;
  }
  EXPECT_EQ(by_id[1], (json{{"reply", nullptr}, {"id", 1}}));
  EXPECT_EQ(by_id[2]["error"],
            "invalid args `message` for command `log_line`: command log_line missing required key message");
  ASSERT_TRUE(by_id[3]["reply"].is_array());
  // The process list must hold the running driver itself, the one entry this test can count on
  // whatever else runs on the machine.
  auto driver = std::find_if(by_id[3]["reply"].begin(), by_id[3]["reply"].end(),
                             [](const json& entry) { return entry["name"] == "halvicor-invoke"; });
  EXPECT_NE(driver, by_id[3]["reply"].end()) << "the driver lists itself";
  EXPECT_EQ(by_id[4]["error"], "unknown command nope");
  EXPECT_EQ(lines.size(), 5U);

  auto log = testing::read_file(folder.path() / "pelvane-vpn-core.log");
  EXPECT_NE(log.find("=== Halvicor start (pid "), std::string::npos);
  EXPECT_NE(log.find("] ui: from the driver\n"), std::string::npos);
}

// A call nested past the limit is refused as a whole, and the driver goes on;
// the limit counts the request line's own two levels.
TEST(InvokeDriver, ACallNestedTooDeeplyIsRefusedAndTheNextOneAnswered) {
  testing::TempFolder folder;
  // arrays(2) gives "[[]]".
  auto arrays = [](std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); };
  // The outer object and `args` make two levels, so 126 arrays reach exactly 128. The third
  // request therefore passes the depth check and fails only on the type of `message`, with its id
  // echoed. The first two are far past the limit and are refused before their id is used, one as a
  // command and one as a facility call.
  const std::string requests[] = {
      R"({"id":1,"cmd":"log_line","args":{"message":)" + arrays(20'000) + "}}",
      R"({"id":2,"facility":"store|set","args":{"path":"s.json","key":"k","value":)" + arrays(50'000) + "}}",
      R"({"id":3,"cmd":"log_line","args":{"message":)" + arrays(126) + "}}",
      R"({"id":4,"cmd":"log_line","args":{"message":"after"}})",
  };
  std::string input;
  for (const auto& request : requests) input += request + "\n";
  // XDG_DATA_HOME is where the store keeps its files, so pointing it at the test folder keeps a
  // store request away from the user's real data.
  auto lines = run_invoke(folder.path(), input, "XDG_DATA_HOME='" + folder.path().string() + "'");
  // The two refusals carry no id, so these answers are told apart by their position, which follows
  // the order of the requests.
  ASSERT_EQ(lines.size(), 4U);
  EXPECT_EQ(lines[0], (json{{"error", "invalid request: nested deeper than 128 levels"}}));
  EXPECT_EQ(lines[1], (json{{"error", "invalid request: nested deeper than 128 levels"}}));
  EXPECT_EQ(lines[2], (json{{"error",
                             "invalid args `message` for command `log_line`: invalid type: sequence, "
                             "expected a string"},
                            {"id", 3}}));
  EXPECT_EQ(lines[3], (json{{"reply", nullptr}, {"id", 4}}));
}

TEST(InvokeDriver, ReplyWithInvalidUtf8IsSentWithReplacementCharacters) {
  testing::TempFolder folder;
  // The byte 0xFF never occurs in UTF-8, yet a Linux file name may hold it. As TMPDIR it ends up
  // in the log path that the driver replies with.
  auto odd = folder.path() / "bad\xff";
  std::filesystem::create_directory(odd);
  auto lines = run_invoke(odd, "{\"cmd\":\"log_file_path\"}\n");
  ASSERT_EQ(lines.size(), 1U);
  // The one bad byte comes back as U+FFFD, three bytes in UTF-8, while the rest of the path is
  // unchanged. The JSON library's dump throws on invalid UTF-8 by default, so a reply like this
  // needs the replacement to be sent at all.
  EXPECT_EQ(lines[0]["reply"], (folder.path() / "bad\xEF\xBF\xBD" / "pelvane-vpn-core.log").string());
}

TEST(InvokeDriver, StoreFacilityKeepsProtectedTokensInTheUserFolder) {
  testing::TempFolder folder;
  auto env = "XDG_DATA_HOME='" + folder.path().string() + "'";
  // The token is sealed in one driver process and opened in a second one below. Unsealing
  // therefore cannot rest on anything the first process held only in memory.
  auto lines = run_invoke(folder.path(),
                          R"({"facility":"store|protect","args":{"text":"refresh-1"},"id":1}
)",
                          env);
  ASSERT_EQ(lines.size(), 1U);
  auto sealed = lines[0]["reply"].get<std::string>();
  ASSERT_TRUE(sealed.starts_with("protected:v1:"));

  // The sealed text, not the token, is what goes into the store. A braced list whose entries are
  // all pairs starting with a string becomes a JSON object.
  json set{{"facility", "store|set"},
           {"args", {{"path", "session.json"}, {"key", "session"}, {"value", {{"refreshToken", sealed}}}}},
           {"id", 2}};
  json get{{"facility", "store|get"}, {"args", {{"path", "session.json"}, {"key", "session"}}}, {"id", 3}};
  json open{{"facility", "store|unprotect"}, {"args", {{"text", sealed}}}, {"id", 4}};
  // This path would climb out of the store's folder, so the store itself must refuse it. The
  // request after it names an operation that the permission table does not grant, and is answered
  // with a different error.
  json escape{{"facility", "store|set"}, {"args", {{"path", "../x.json"}, {"key", "k"}, {"value", 1}}}, {"id", 5}};
  json refused{{"facility", "store|drop_database"}, {"args", json::object()}, {"id", 6}};
  lines = run_invoke(
      folder.path(),
      set.dump() + "\n" + get.dump() + "\n" + open.dump() + "\n" + escape.dump() + "\n" + refused.dump() + "\n", env);
  std::map<int, json> by_id;
  // Each request here has an id and is well formed, so an answer without one makes get<int> throw
  // and the test fail.
  for (const auto& line : lines) by_id[line["id"].get<int>()] = line;
  EXPECT_EQ(by_id[2]["reply"], nullptr);
  EXPECT_EQ(by_id[3]["reply"], (json{{"exists", true}, {"value", {{"refreshToken", sealed}}}}));
  EXPECT_EQ(by_id[4]["reply"], "refresh-1");
  EXPECT_EQ(by_id[5]["error"], "invalid store path: ../x.json");
  EXPECT_EQ(by_id[6]["error"], "store|drop_database not allowed by the permission table");
  auto stored = testing::read_file(folder.path() / "net.ostravel.desktop" / "session.json");
  // The file on disk must hold the sealed text and nowhere the token itself.
  EXPECT_EQ(stored.find("refresh-1"), std::string::npos);
  EXPECT_NE(stored.find(sealed), std::string::npos);
}

TEST(InvokeDriver, HttpFacilityRefusesAddressesOutsideItsScope) {
  testing::TempFolder folder;
  // The two requests differ in their scheme, apart from their ids. Plain http is stopped by the
  // scope check, while https passes it and fails only when the request is made to the loopback
  // port, where no server is expected.
  json plain{{"facility", "http|fetch"}, {"args", {{"rid", 1}, {"url", "http://127.0.0.1:9/"}}}, {"id", 1}};
  json closed{{"facility", "http|fetch"}, {"args", {{"rid", 2}, {"url", "https://127.0.0.1:9/"}}}, {"id", 2}};
  auto lines = run_invoke(folder.path(), plain.dump() + "\n" + closed.dump() + "\n");
  std::map<int, json> by_id;
  for (const auto& line : lines) by_id[line["id"].get<int>()] = line;
  EXPECT_EQ(by_id[1]["error"], "http|fetch: http://127.0.0.1:9/ is outside the allowed scope");
  // Only the start of the message is compared, because the reason after it comes from the failed
  // connection.
  EXPECT_TRUE(by_id[2]["error"].get<std::string>().starts_with("request to https://127.0.0.1:9/ failed: ")) << by_id[2];
}

}  // namespace
}  // namespace halvicor
