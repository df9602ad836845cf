// probe_routes through the dispatcher, against scripted servers on loopback.
#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/post.hpp>
#include <asio/use_future.hpp>
#include <cstdlib>
#include <future>

#include "log/core_log.hpp"
#include "probe/run_probe_task.hpp"
#include "program/dispatcher.hpp"
#include "support/fake_app.hpp"
#include "support/scripted_peer.hpp"
#include "support/temp_folder.hpp"

namespace halvicor::probe {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testing::Datagram;
using testing::ScriptedPeer;
using testing::WgResponder;

// Every test gets a fresh context and one scripted WireGuard server on loopback. Members are built
// in the order they are declared, so the keys must stay above first, whose constructor reads them,
// and peer is only a reference into first.
class ProbeRoutesTest : public ::testing::Test {
 protected:
  // The variable belongs to the whole process, so TearDown removes it to keep this target from
  // reaching later tests.
  void SetUp() override { setenv("HALVICOR_ECHO_TARGET", "10.77.0.1", 1); }
  void TearDown() override { unsetenv("HALVICOR_ECHO_TARGET"); }

  testing::TempFolder folder;
  testing::FakeApp app;
  SdkState state;
  Runtime runtime{4, 4};
  CommandContext ctx{app, state, runtime};
  testing::TestKeys client;
  testing::TestKeys server;
  // One server per probe that runs at once: a server keeps one session per client key.
  struct EchoServer {
    // responder must stay declared above peer, because peer's initialiser builds its script from
    // it.
    explicit EchoServer(const ProbeRoutesTest& test)
        : responder(test.server.private_key, test.client.public_key, {}),
          peer(testing::wireguard_script(responder, [](WgResponder& r, const Datagram& p) {
            // One sealed echo reply goes back with no delay, so a probe that tests the data plane
            // here should lose nothing.
            return std::vector<ScriptedPeer::Reply>{{0ms, r.seal(testing::echo_reply(p))}};
          })) {}
    WgResponder responder;
    ScriptedPeer peer;
  };
  EchoServer first{*this};
  ScriptedPeer& peer = first.peer;

  // allowed_ips decides whether the probe also runs the echo test. The endpoint line is passed in
  // whole, so that a test can leave it out with an empty text.
  std::string config(const std::string& allowed_ips, const std::string& endpoint_line) {
    return "[Interface]\nPrivateKey = " + testing::base64(client.private_key.view()) +
           "\nAddress = 10.77.0.2/32, fd00::2/128\n[Peer]\nPublicKey = " + testing::base64(server.public_key) +
           "\nAllowedIPs = " + allowed_ips + "\n" + endpoint_line + "\n";
  }
  std::string endpoint_line() { return "Endpoint = " + peer.endpoint(); }

  // Runs the command and drives the app until the callback has stored a reply, for at most 30
  // seconds. A missing or failed reply is recorded as a test failure and gives null, so the
  // caller's own checks still run.
  json call(json args) {
    std::optional<CommandReply> reply;
    EXPECT_TRUE(invoke_handler(ctx, "probe_routes", std::move(args), [&](CommandReply r) { reply = std::move(r); }));
    EXPECT_TRUE(app.run_until([&] { return reply.has_value(); }, 30s));
    if (!reply || !reply->ok()) {
      ADD_FAILURE() << (reply ? reply->error() : "no reply");
      return json();
    }
    return reply->value();
  }

  // Keeps the order of emission, which the tests rely on when they index the result. The event
  // name is checked on everything emitted, not only on the entries of this key.
  std::vector<json> events_of(const std::string& key) {
    std::vector<json> out;
    for (const auto& e : app.emitted) {
      EXPECT_EQ(e.event, "probe-result");
      if (e.payload["key"] == key) out.push_back(e.payload);
    }
    return out;
  }

  std::string log() { return testing::read_file(core_log_path()); }
};

// A scan without targets is still a success: it answers with an empty array and logs both its
// start and its end.
TEST_F(ProbeRoutesTest, AnEmptyScan) {
  EXPECT_EQ(call({{"targets", json::array()}, {"scanId", "s0"}}), json::array());
  auto text = log();
  EXPECT_NE(text.find("probe: scan=s0 testing 0 route(s)\n"), std::string::npos);
  EXPECT_NE(text.find("probe: scan=s0 done, 0 result(s)\n"), std::string::npos);
  EXPECT_TRUE(app.emitted.empty());
}

TEST_F(ProbeRoutesTest, ResultsEventsAndLogLines) {
  EchoServer second{*this};
  std::string bad_key = config("0.0.0.0/0", endpoint_line());
  // 44 is the length of a 32-byte key in base64. The PublicKey line itself stays in place, so this
  // target gets past the check for missing fields and fails only when the key is decoded.
  bad_key.replace(bad_key.find(testing::base64(server.public_key)), 44, "not-a-key");
  // The targets mix both accepted forms, an object and a pair of key and text. A null junk counts
  // as none, and the unknown field "ignored" does no harm. The split target has its own server
  // because it runs at the same time as the first.
  json reply =
      call({{"scanId", "scan-7"},
            {"junk", nullptr},
            {"targets", json::array({
                            {{"key", "12:34"}, {"configText", config("10.0.0.0/8, ::/0", endpoint_line())}},
                            json::array({"split", config("10.0.0.0/8", "Endpoint = " + second.peer.endpoint())}),
                            {{"key", "no-endpoint"}, {"configText", config("0.0.0.0/0", "")}},
                            {{"key", "bad-key"}, {"configText", bad_key}, {"ignored", 1}},
                        })}});
  ASSERT_EQ(reply.size(), 4u) << reply.dump();
  // The reply lists results in the order the probes ended, which varies here, so they are looked
  // up by key.
  std::map<std::string, json> by_key;
  for (const auto& r : reply) {
    EXPECT_EQ(r["scanId"], "scan-7");
    by_key[r["key"]] = r;
  }

  // The list contains ::/0, so the echo test runs and rttMs comes from it. The first event reports
  // the handshake while the echo is pending, the second equals the entry in the reply.
  const json& full = by_key.at("12:34");
  EXPECT_EQ(full["status"], "COMPLETE");
  EXPECT_TRUE(full["dataMs"].is_number());
  EXPECT_EQ(full["rttMs"], full["dataMs"]);
  EXPECT_EQ(full["loss"], 0.0);
  auto events = events_of("12:34");
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0]["status"], "DATA_PLANE_PENDING");
  EXPECT_EQ(events[0]["handshakeMs"], full["handshakeMs"]);
  EXPECT_EQ(events[1], full);

  const json& split = by_key.at("split");
  EXPECT_EQ(split["status"], "COMPLETE");
  EXPECT_TRUE(split["dataMs"].is_null());
  EXPECT_TRUE(split["loss"].is_null());
  EXPECT_EQ(split["rttMs"], split["handshakeMs"]);
  events = events_of("split");
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0]["status"], "COMPLETE");
  EXPECT_EQ(events[1], split);

  const json all_null{{"scanId", "scan-7"}, {"handshakeMs", nullptr}, {"dataMs", nullptr},
                      {"rttMs", nullptr},   {"loss", nullptr},        {"status", "SETUP_FAILED"}};
  // Both failures look the same in the reply but differ in events: a text refused while it is read
  // sends none, a failure during setup sends one.
  for (const char* key : {"no-endpoint", "bad-key"}) {
    json expected = all_null;
    expected["key"] = key;
    EXPECT_EQ(by_key.at(key), expected) << key;
  }
  EXPECT_TRUE(events_of("no-endpoint").empty()) << "a refused text has no event";
  ASSERT_EQ(events_of("bad-key").size(), 1u);

  auto text = log();
  for (const char* line :
       {"probe: scan=scan-7 testing 4 route(s)\n",
        "probe: no-endpoint config rejected: config is missing [Peer] PublicKey/AllowedIPs/Endpoint\n",
        "probe: bad-key setup failed: invalid key encoding\n", "probe: scan=scan-7 done, 4 result(s)\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line;
  }
  EXPECT_EQ(text.find(testing::base64(client.private_key.view())), std::string::npos) << "no private key in the log";
}

TEST_F(ProbeRoutesTest, JunkOfTheCommandAppliesWhereTheTextHasNone) {
  json reply =
      call({{"scanId", "j"},
            {"junk", {{"enabled", true}, {"jc", 2}, {"jmin", 5}, {"jmax", 5}}},
            {"targets", json::array({{{"key", "k"}, {"configText", config("10.0.0.0/8", endpoint_line())}}})}});
  ASSERT_EQ(reply.size(), 1u);
  EXPECT_EQ(reply[0]["status"], "COMPLETE");
  auto arrivals = peer.arrivals();
  ASSERT_GE(arrivals.size(), 3u);
  // Equal jmin and jmax fix the junk size, so jc = 2 gives two datagrams of 5 bytes. The WireGuard
  // handshake initiation, 148 bytes long, must come after them.
  EXPECT_EQ(arrivals[0].datagram.size(), 5u);
  EXPECT_EQ(arrivals[1].datagram.size(), 5u);
  EXPECT_EQ(arrivals[2].datagram.size(), 148u);
}

TEST_F(ProbeRoutesTest, ABadArgumentRefusesTheWholeCall) {
  // Calls the handler directly, because call() would report the expected error as a test failure.
  std::optional<CommandReply> reply;
  invoke_handler(ctx, "probe_routes", {{"scanId", "x"}, {"targets", json::array({"just text"})}},
                 [&](CommandReply r) { reply = std::move(r); });
  ASSERT_TRUE(app.run_until([&] { return reply.has_value(); }));
  ASSERT_FALSE(reply->ok());
  EXPECT_NE(reply->error().find("expected struct ProbeTarget"), std::string::npos) << reply->error();
  EXPECT_TRUE(peer.arrivals().empty());
}

TEST_F(ProbeRoutesTest, AHungLookupEndsAtTheDeadline) {
  // The promise and the future live outside the block, so the result can be read after the starved
  // runtime is gone.
  std::promise<void> release;
  std::optional<std::future<std::optional<ProbeResult>>> probing;
  {
    Runtime starved(2, 1);
    // The only thread for blocking work is held until the probe has answered,
    // so the name lookup never starts: only the deadline can end the probe.
    asio::post(starved.blocking_executor(), [held = release.get_future().share()] { held.wait(); });
    ProbeTarget target{"slow", config("10.0.0.0/8", endpoint_line())};
    // The lambda needs a name: its coroutine reaches the captures through the closure object,
    // which must outlive it.
    auto task = [&]() -> asio::awaitable<std::optional<ProbeResult>> {
      std::string scan_id = "s";
      co_return co_await run_probe_task(app, starved, scan_id, target, std::nullopt, 200ms);
    };
    probing = asio::co_spawn(starved.executor(), task(), asio::use_future);
    const bool answered = probing->wait_for(60s) == std::future_status::ready;
    // Must come before the assertion, which leaves the function on failure. Otherwise the runtime
    // would be destroyed while its blocking thread still waits.
    release.set_value();
    ASSERT_TRUE(answered) << "the probe waited for the lookup instead of its deadline";
  }
  auto result = probing->get();
  ASSERT_TRUE(result);
  // The deadline passed before a handshake could begin, so the status is setup_failed and not
  // handshake_timeout.
  EXPECT_EQ(result->status, ProbeStatus::setup_failed);
  EXPECT_NE(log().find("probe: slow setup failed: probe did not finish within 200 ms"), std::string::npos);
  EXPECT_EQ(events_of("slow").size(), 1u);
}

}  // namespace
}  // namespace halvicor::probe
