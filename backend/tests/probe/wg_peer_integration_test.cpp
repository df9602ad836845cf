// probe_routes end to end against a real WireGuard peer (wireguard-go) that
// the peer rig script starts on loopback, with its tunnel in a private network
// namespace. Needs root; without it the tests fail and say so.
#include <gtest/gtest.h>
#include <unistd.h>

#include <asio/ip/udp.hpp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>

#include "program/dispatcher.hpp"
#include "support/fake_app.hpp"
#include "support/temp_folder.hpp"
#include "support/wg_responder.hpp"

namespace halvicor::probe {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Returns what the command printed. The exit status is dropped and a failed popen gives an empty
// string, so callers must judge success by the text.
std::string run_command(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char chunk[512];
    while (std::fgets(chunk, sizeof chunk, pipe) != nullptr) out += chunk;
    pclose(pipe);
  }
  return out;
}

// The peer rig lives in the repository (backend/testing/wg-peer); CMake passes its path.
fs::path rig_script() { return HALVICOR_WG_PEER_RIG; }

// One command of the rig, its output and errors together.
std::string run_rig(const std::string& arguments) {
  return run_command("bash '" + rig_script().string() + "' " + arguments + " 2>&1");
}

// Port 0 lets the system pick a free port. The socket closes on return, which leaves the port for
// the peer to bind.
unsigned short free_udp_port() {
  asio::io_context io;
  asio::ip::udp::socket socket(io, asio::ip::udp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
  return socket.local_endpoint().port();
}

// One wireguard-go peer for the test program, named after its process.
struct Rig {
  // The remainder keeps at most eight digits, so the name has at most ten characters.
  std::string name = "hv" + std::to_string(getpid() % 100000000);
  std::map<std::string, std::string> info;
  // Empty means that the peer is up. The constructor stores the reason here instead of throwing,
  // and SetUp reports it for each test.
  std::string failure;

  Rig() {
    if (geteuid() != 0) {
      failure = "these tests start a WireGuard peer and need root; run them as root (CI does)";
      return;
    }
    if (!fs::exists(rig_script())) {
      failure = "peer rig script not found at " + rig_script().string();
      return;
    }
    std::string out = run_rig("up --mode loopback --name " + name + " --port " + std::to_string(free_udp_port()));
    // Picks the KEY=value lines out of the mixed output and passes over the rest. The name part
    // cannot contain an equals sign, so the split is at the first one and a base64 value keeps its
    // padding.
    std::regex line(R"(^([A-Z_]+)=(.*)$)");
    std::istringstream lines(out);
    for (std::string l; std::getline(lines, l);) {
      std::smatch m;
      if (std::regex_match(l, m, line)) info[m[1]] = m[2];
    }
    // Success is judged by these two entries, since the exit status is not available. Otherwise
    // the whole output becomes the failure text.
    if (!info.contains("ENDPOINT") || !info.contains("CLIENT_PRIVATE_KEY")) failure = "the peer did not start:\n" + out;
  }
  ~Rig() {
    // Runs even when the start failed, as long as the process is root, so that a peer which came
    // up only in part is taken down too.
    if (geteuid() == 0) run_rig("down --name " + name);
  }

  // A further client of the peer with its own key and tunnel address 10.77.0.{host}: a standard peer
  // drops a second initiation of one key within 20 ms, so probes that run at once use their own keys.
  struct Client {
    std::string private_key;
    std::string address;
  };
  // The rig is told only the public key, and the private one goes into the client's config. Pass a
  // different host on each call: the peer lives for the whole suite, and the tests here use 10 to
  // 13 and 20 to 49.
  Client add_client(int host) const {
    testing::TestKeys keys;
    Client client{testing::base64(keys.private_key.view()), "10.77.0." + std::to_string(host) + "/32"};
    std::string out = run_rig("add-client --name " + name + " --client-pubkey " + testing::base64(keys.public_key) +
                              " --client-addr " + client.address);
    // Errors are folded into the output, so any text at all means that the client was not added.
    EXPECT_EQ(out, "") << "client " << client.address << " not added";
    return client;
  }

  // extra lands in the [Interface] section, which is where the junk settings belong.
  [[nodiscard]] std::string config(const Client& client, const std::string& allowed_ips,
                                   const std::string& extra = "") const {
    return "[Interface]\nPrivateKey = " + client.private_key + "\nAddress = " + client.address + "\n" + extra +
           "\n[Peer]\nPublicKey = " + info.at("PEER_PUBLIC_KEY") + "\nAllowedIPs = " + allowed_ips +
           "\nEndpoint = " + info.at("ENDPOINT") + "\n";
  }
};

class WgPeerTest : public ::testing::Test {
 protected:
  // One peer serves the whole suite, while the app, state and runtime below are new for each test.
  static void SetUpTestSuite() { rig = new Rig(); }
  static void TearDownTestSuite() {
    delete rig;
    rig = nullptr;
  }
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so the code after this line can
    // rely on a started peer.
    ASSERT_TRUE(rig->failure.empty()) << rig->failure;
    setenv("HALVICOR_ECHO_TARGET", rig->info.at("PEER_TUNNEL_ADDR").c_str(), 1);
  }
  void TearDown() override { unsetenv("HALVICOR_ECHO_TARGET"); }

  // Waits up to 60 seconds for the reply. On failure it returns null, whose size is 0, so the size
  // assertions in the tests stop them there.
  json scan(json targets, json junk = nullptr) {
    std::optional<CommandReply> reply;
    json args{{"targets", std::move(targets)}, {"scanId", "it-1"}, {"junk", std::move(junk)}};
    invoke_handler(ctx, "probe_routes", args, [&](CommandReply r) { reply = std::move(r); });
    EXPECT_TRUE(app.run_until([&] { return reply.has_value(); }, std::chrono::seconds(60)));
    EXPECT_TRUE(reply && reply->ok());
    return reply && reply->ok() ? json(reply->value()) : json();
  }

  // A key that is not found gives null, so the checks on its fields fail with a message.
  static json by_key(const json& results, const std::string& key) {
    for (const auto& r : results) {
      if (r["key"] == key) return r;
    }
    return {};
  }

  // The order is that of emission, so a test can compare the whole course of one probe.
  std::vector<std::string> statuses_of(const std::string& key) {
    std::vector<std::string> out;
    for (const auto& e : app.emitted) {
      if (e.payload["key"] == key) out.push_back(e.payload["status"]);
    }
    return out;
  }

  static Rig* rig;
  testing::TempFolder folder;
  testing::FakeApp app;
  SdkState state;
  Runtime runtime{4, 4};
  CommandContext ctx{app, state, runtime};
};

Rig* WgPeerTest::rig = nullptr;

TEST_F(WgPeerTest, HandshakesAndEchoesThroughTheTunnel) {
  // This key is not added to the peer, which therefore leaves its handshakes unanswered.
  testing::TestKeys stranger;
  asio::io_context io;
  // A bound socket that nobody reads swallows the datagrams. A closed port could instead be
  // reported back as unreachable, which is a different case from silence. It must stay open until
  // the scan has ended.
  asio::ip::udp::socket silent(io, asio::ip::udp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
  std::string silent_config = rig->config(rig->add_client(10), "0.0.0.0/0");
  // The client is registered and its keys are right, so only the swapped endpoint can cause the
  // timeout.
  silent_config.replace(silent_config.find(rig->info.at("ENDPOINT")), rig->info.at("ENDPOINT").size(),
                        "127.0.0.1:" + std::to_string(silent.local_endpoint().port()));

  json results = scan(json::array({
      {{"key", "full"}, {"configText", rig->config(rig->add_client(11), "0.0.0.0/0")}},
      {{"key", "split"}, {"configText", rig->config(rig->add_client(12), "10.0.0.0/8")}},
      {{"key", "junk"},
       {"configText", rig->config(rig->add_client(13), "0.0.0.0/0", "Jc = 4\nJmin = 10\nJmax = 200\nJd = 5")}},
      {{"key", "wrong-key"},
       {"configText", rig->config({testing::base64(stranger.private_key.view()), "10.77.0.14/32"}, "0.0.0.0/0")}},
      {{"key", "silent"}, {"configText", silent_config}},
  }));
  ASSERT_EQ(results.size(), 5u) << results.dump();

  // The junk target must end just like the plain one: the datagrams sent ahead may not disturb the
  // handshake or the echo.
  for (const char* name : {"full", "junk"}) {
    json r = by_key(results, name);
    EXPECT_EQ(r["status"], "COMPLETE") << r.dump();
    EXPECT_TRUE(r["handshakeMs"].is_number()) << r.dump();
    EXPECT_TRUE(r["dataMs"].is_number()) << r.dump();
    EXPECT_EQ(r["rttMs"], r["dataMs"]) << r.dump();
    EXPECT_EQ(r["loss"], 0.0) << r.dump();
    EXPECT_EQ(statuses_of(name), (std::vector<std::string>{"DATA_PLANE_PENDING", "COMPLETE"})) << name;
  }
  json split = by_key(results, "split");
  EXPECT_EQ(split["status"], "COMPLETE");
  EXPECT_TRUE(split["loss"].is_null());
  EXPECT_EQ(split["rttMs"], split["handshakeMs"]);
  // Without a default route there is no echo to wait for, so the event after the handshake already
  // says COMPLETE and the final one repeats it.
  EXPECT_EQ(statuses_of("split"), (std::vector<std::string>{"COMPLETE", "COMPLETE"}));

  // A handshake that times out has no earlier stage to report, so there is a single event.
  for (const char* name : {"wrong-key", "silent"}) {
    json r = by_key(results, name);
    EXPECT_EQ(r["status"], "HANDSHAKE_TIMEOUT") << r.dump();
    EXPECT_TRUE(r["handshakeMs"].is_null()) << r.dump();
    EXPECT_EQ(statuses_of(name), std::vector<std::string>{"HANDSHAKE_TIMEOUT"}) << name;
  }
}

// Prints figures rather than judging them: 30 targets against the peer, the
// total next to the floor that the pacing sets, and the handshake next to ping
// through a tunnel of the real client.
TEST_F(WgPeerTest, BenchmarkThirtyTargets) {
  json targets = json::array();
  for (int i = 0; i < 30; ++i) {
    targets.push_back({{"key", std::to_string(i)}, {"configText", rig->config(rig->add_client(20 + i), "0.0.0.0/0")}});
  }
  // The clock starts after the clients were added, so the rig commands do not count towards the
  // total.
  auto started = std::chrono::steady_clock::now();
  json results = scan(targets);
  double total_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  ASSERT_EQ(results.size(), 30u);
  std::vector<double> handshakes;
  std::vector<double> echoes;
  for (const auto& r : results) {
    // Failed probes carry null and are left out. The printed counts show how many values each
    // median rests on.
    if (r["handshakeMs"].is_number()) handshakes.push_back(r["handshakeMs"]);
    if (r["dataMs"].is_number()) echoes.push_back(r["dataMs"]);
  }
  std::sort(handshakes.begin(), handshakes.end());
  std::sort(echoes.begin(), echoes.end());
  // Ten rounds of three, each at least four 50 ms gaps between its echo requests.
  const double floor_ms = 10 * 4 * 50.0;
  std::string ping = run_rig("selftest --name " + rig->name);
  std::smatch m;
  // Takes the second number of ping's summary, the average: "= 0.045/0.060/0.081" gives 0.060. The
  // match points into ping, so that string must outlive it.
  std::string ping_avg = std::regex_search(ping, m, std::regex(R"(= [0-9.]+/([0-9.]+)/)")) ? m[1].str() : "n/a";
  // With an even count the element at size / 2 is the upper of the two middle values: of 30, the
  // 16th smallest. Empty lists print 0.
  std::printf(
      "benchmark: 30 targets in %.1f ms (pacing floor %.0f ms); %zu handshakes, median %.3f ms; "
      "%zu echo tests, median %.3f ms; ping through the same peer, average %s ms\n",
      total_ms, floor_ms, handshakes.size(), handshakes.empty() ? 0.0 : handshakes[handshakes.size() / 2],
      echoes.size(), echoes.empty() ? 0.0 : echoes[echoes.size() / 2], ping_avg.c_str());
}

}  // namespace
}  // namespace halvicor::probe
