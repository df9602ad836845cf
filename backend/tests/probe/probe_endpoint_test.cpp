// The endpoint probe against scripted WireGuard servers on loopback.
#include "probe/probe_endpoint.hpp"

#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/use_future.hpp>
#include <cstdlib>
#include <future>
#include <thread>

#include "log/core_log.hpp"
#include "support/fake_app.hpp"
#include "support/log_messages.hpp"
#include "support/scripted_peer.hpp"
#include "support/temp_folder.hpp"

namespace halvicor::probe {
namespace {

using namespace std::chrono_literals;
using testing::Datagram;
using testing::ScriptedPeer;
using testing::WgResponder;
using Clock = std::chrono::steady_clock;

class ProbeEndpointTest : public ::testing::Test {
 protected:
  // The echo requests go to the address in this variable. It is set before each test and removed
  // afterwards, so that no setting leaks into other tests of the process.
  void SetUp() override { setenv("HALVICOR_ECHO_TARGET", "10.77.0.1", 1); }
  void TearDown() override { unsetenv("HALVICOR_ECHO_TARGET"); }

  // Members are destroyed in reverse order, so the runtime goes before the app, whose address the
  // probes' reporters hold.
  testing::TempFolder folder;
  testing::FakeApp app;
  Runtime runtime{4, 4};
  testing::TestKeys client;
  testing::TestKeys server;

  WgResponder responder(WgResponder::Options options = {}) {
    return WgResponder(server.private_key, client.public_key, std::move(options));
  }

  EndpointProbe probe_of(std::string endpoint, std::optional<std::string> tunnel_ip = std::nullopt) {
    EndpointProbe p;
    // The reporter's last argument says whether an echo test will follow. It is read here, before
    // tunnel_ip is moved into the probe below.
    p.reporter = ProbeReporter{&app, "scan-1", "route-a", tunnel_ip.has_value()};
    // A handshake on loopback takes milliseconds, many more on a busy machine
    // under a sanitizer; a test that wants the budget used up sets its own.
    p.budget = 30s;
    p.private_key = testing::base64(client.private_key.view());
    p.public_key = testing::base64(server.public_key);
    p.endpoint = std::move(endpoint);
    p.tunnel_ip = std::move(tunnel_ip);
    return p;
  }

  // Waits without a limit. A test in which the probe might hang uses run_within instead.
  Result<ProbeMeasurement> run(EndpointProbe probe) { return *start(std::move(probe)).get(); }

  // The result, or none when the probe has not ended within a limit that only ends a hang.
  std::optional<Result<ProbeMeasurement>> run_within(EndpointProbe probe) {
    auto future = start(std::move(probe));
    // The future comes from a promise, so dropping it at the limit does not block. The coroutine
    // simply stays with the runtime.
    if (future.wait_for(60s) != std::future_status::ready) return std::nullopt;
    return *future.get();
  }

  std::string log() { return testing::read_file(core_log_path()); }

 private:
  // A coroutine of its own, not a lambda: the future outlives this call.
  static asio::awaitable<std::optional<Result<ProbeMeasurement>>> probe_on(Runtime& runtime, EndpointProbe probe) {
    // The probe is a by-value parameter and so lives in the coroutine's frame. The runtime is held
    // by reference and has to outlast the coroutine.
    co_return co_await probe_endpoint(runtime, std::move(probe));
  }

  std::future<std::optional<Result<ProbeMeasurement>>> start(EndpointProbe probe) {
    return asio::co_spawn(runtime.executor(), probe_on(runtime, std::move(probe)), asio::use_future);
  }
};

// No tunnel address is given, so the probe stops after the handshake: the echo figures stay empty,
// and the event's rttMs falls back to the handshake time.
TEST_F(ProbeEndpointTest, CompletedHandshakeWithoutEchoTest) {
  auto server_side = responder();
  ScriptedPeer peer(testing::wireguard_script(server_side));
  auto result = run(probe_of(peer.endpoint()));
  ASSERT_TRUE(result.ok()) << result.error();
  const auto& m = result.value();
  EXPECT_EQ(m.status, ProbeStatus::complete);
  ASSERT_TRUE(m.handshake);
  EXPECT_FALSE(m.echo_rtt);
  EXPECT_FALSE(m.loss);
  // The keepalive that confirms the session reaches the server after the probe has returned.
  ASSERT_TRUE(testing::eventually([&] { return peer.arrivals().size() >= 2; }));
  // The wait above ends at two datagrams or more; this line then rules out a third, so the
  // initiation and the keepalive are the whole exchange.
  ASSERT_EQ(peer.arrivals().size(), 2u);
  EXPECT_EQ(peer.arrivals()[1].datagram.size(), 32u) << "a keepalive";

  ASSERT_EQ(app.emitted.size(), 1u);
  const auto& event = app.emitted[0];
  EXPECT_EQ(event.event, "probe-result");
  EXPECT_EQ(event.payload["status"], "COMPLETE");
  EXPECT_EQ(event.payload["key"], "route-a");
  EXPECT_EQ(event.payload["scanId"], "scan-1");
  EXPECT_DOUBLE_EQ(event.payload["handshakeMs"].get<double>(), duration_ms(*m.handshake));
  EXPECT_EQ(event.payload["rttMs"], event.payload["handshakeMs"]);
  EXPECT_TRUE(event.payload["dataMs"].is_null());
  EXPECT_TRUE(event.payload["loss"].is_null());
}

TEST_F(ProbeEndpointTest, CookieReplies) {
  {
    // This responder sends one cookie and then accepts the initiation that carries it back, which
    // gives two initiations for one cookie reply.
    auto server_side = responder(WgResponder::with(true));
    ScriptedPeer peer(testing::wireguard_script(server_side));
    auto result = run(probe_of(peer.endpoint()));
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result.value().status, ProbeStatus::complete) << "the forced initiation carried mac2";
    EXPECT_EQ(server_side.cookie_replies, 1);
    EXPECT_EQ(server_side.initiations, 2);
    EXPECT_NE(log().find("probe: " + peer.endpoint() + " received WireGuard cookie; retrying"), std::string::npos);
  }
  {
    // The completed handshake above left an event here, and this block must end with none.
    app.emitted.clear();
    // With the second flag the responder answers the second initiation with a cookie too, so no
    // handshake can complete.
    auto server_side = responder(WgResponder::with(true, true));
    ScriptedPeer peer(testing::wireguard_script(server_side));
    auto probe = probe_of(peer.endpoint());
    // Waiting on after the second cookie would last the rest of this budget's
    // half, far beyond the limit that only ends a hang.
    probe.budget = 20min;
    auto result = run_within(std::move(probe));
    ASSERT_TRUE(result) << "the probe waited after the second cookie";
    ASSERT_TRUE(result->ok()) << result->error();
    EXPECT_EQ(result->value().status, ProbeStatus::handshake_timeout) << "a cookie in the second attempt ends it";
    EXPECT_FALSE(result->value().handshake);
    EXPECT_EQ(server_side.cookie_replies, 2);
    EXPECT_EQ(server_side.initiations, 2);
    EXPECT_TRUE(app.emitted.empty());
  }
}

TEST_F(ProbeEndpointTest, AddressesThatDoNotCompleteAHandshake) {
  // Garbage answers are refused and the attempts run out.
  ScriptedPeer garbage([](const Datagram&) { return std::vector<ScriptedPeer::Reply>{{0ms, Datagram(100, 0x5A)}}; });
  auto probe = probe_of(garbage.endpoint());
  // Two attempts of 150 ms each, to keep the test short, as no answer from this peer can complete
  // a handshake.
  probe.budget = 300ms;
  auto result = run(std::move(probe));
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result.value().status, ProbeStatus::handshake_timeout);
  EXPECT_EQ(garbage.arrivals().size(), 2u) << "two initiations";
  EXPECT_NE(log().find("probe: " + garbage.endpoint() + " handshake response rejected: InvalidPacket"),
            std::string::npos);

  // An address that does not answer in time uses the whole budget, in two
  // halves: it ignores the first initiation and answers the second later than
  // its half allows, yet within the whole budget, so an attempt that waited
  // longer than its half would complete the handshake.
  auto late_side = responder();
  int initiations = 0;
  ScriptedPeer late([&](const Datagram& received) {
    std::vector<ScriptedPeer::Reply> replies;
    // Only the second initiation is answered, 1700 ms after it arrives. It leaves about 1000 ms
    // into the probe and its half ends at about 2000 ms, while the answer comes at about 2700 ms.
    // An attempt given the full 2000 ms would wait until about 3000 ms and accept it.
    if (++initiations == 2) {
      if (auto answer = late_side.receive(received)) replies.push_back({1700ms, *answer});
    }
    return replies;
  });
  auto started = Clock::now();
  probe = probe_of(late.endpoint());
  probe.budget = 2000ms;
  result = run(std::move(probe));
  auto took = Clock::now() - started;
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result.value().status, ProbeStatus::handshake_timeout) << "the second attempt waited past its half";
  // Only a lower bound is checked for the time, since a busy machine can stretch it without limit.
  EXPECT_GE(took, 2000ms);
  auto arrivals = late.arrivals();
  ASSERT_EQ(arrivals.size(), 2u);
  EXPECT_GE(arrivals[1].at - started, 1000ms) << "the second initiation waits for half the budget";
  // Neither the garbage nor the late answer led to a handshake, and without one nothing is
  // reported to the app.
  EXPECT_TRUE(app.emitted.empty());

  // A refused port is a receive failure: its text is the probe's failure.
  unsigned short closed_port;
  {
    // The peer is created only to obtain a port number that was just free. Its socket closes at
    // the end of the block, so the probe then meets a port with no listener.
    ScriptedPeer gone(nullptr);
    closed_port = gone.port();
  }
  result = run(probe_of("127.0.0.1:" + std::to_string(closed_port)));
  ASSERT_FALSE(result.ok());
  // The kernel answers a datagram to a closed loopback port with port unreachable, and the probe
  // passes the resulting error text on unchanged.
  EXPECT_EQ(result.error(), "Connection refused");
}

TEST_F(ProbeEndpointTest, ATimeoutOnOneAddressOutweighsAnotherAddressFailure) {
  auto loopback = [](unsigned short port) {
    return asio::ip::udp::endpoint(asio::ip::make_address("127.0.0.1"), port);
  };
  unsigned short closed_port;
  {
    ScriptedPeer gone(nullptr);
    closed_port = gone.port();
  }
  ScriptedPeer silent(nullptr);
  auto probe = probe_of(silent.endpoint());
  // The silent address uses it all; the answering one needs a handshake within
  // half of it, which a busy machine may stretch to a good part of a second.
  probe.budget = 2s;
  // Calls probe_addresses with a list the test chooses, which skips name resolution. The probe is
  // copied on each call, so the same settings serve both runs.
  auto run_on = [&](std::vector<asio::ip::udp::endpoint> addresses) {
    auto wrapped =
        [this](EndpointProbe p,
               std::vector<asio::ip::udp::endpoint> a) -> asio::awaitable<std::optional<Result<ProbeMeasurement>>> {
      co_return co_await probe_addresses(std::move(p), std::move(a));
    };
    // The coroutine comes from a lambda, which must outlive it. The get() at the end of this
    // statement waits for the coroutine before `wrapped` goes out of scope.
    return *asio::co_spawn(runtime.executor(), wrapped(probe, std::move(addresses)), asio::use_future).get();
  };
  // The refused address comes first and the silent one second. The outcome must be the timeout,
  // although the first address produced an error text.
  auto result = run_on({loopback(closed_port), loopback(silent.port())});
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(result.value().status, ProbeStatus::handshake_timeout);

  // The next address is tried after a failure, and the first completed handshake decides.
  auto server_side = responder();
  ScriptedPeer answering(testing::wireguard_script(server_side));
  result = run_on({loopback(closed_port), loopback(silent.port()), loopback(answering.port())});
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(result.value().status, ProbeStatus::complete);
  // This counts the events of both runs: the one that only timed out added none, and the other
  // added one for the address that completed.
  EXPECT_EQ(app.emitted.size(), 1u);
}

TEST_F(ProbeEndpointTest, FailuresBeforeAnyTraffic) {
  ScriptedPeer peer(nullptr);
  // Each case starts from a valid probe and spoils one setting, except the one that spoils two to
  // show that keys are decoded before the endpoint is resolved. "AAAA" is well-formed base64 for 3
  // bytes and fails on length, while "AAA" is malformed. The low-order key has 44 characters,
  // which decode to 32 bytes, so it passes both checks and is refused when the peer state is
  // created.
  struct Case {
    const char* name;
    std::function<void(EndpointProbe&)> change;
    std::string expected;
  } cases[] = {
      {"malformed public key", [](EndpointProbe& p) { p.public_key = "not base64!"; }, "invalid key encoding"},
      {"short private key", [](EndpointProbe& p) { p.private_key = "AAAA"; }, "key was not 32 bytes"},
      {"malformed preshared key", [](EndpointProbe& p) { p.preshared_key = "AAA"; }, "invalid key encoding"},
      {"a bad key wins over a bad endpoint",
       [](EndpointProbe& p) {
         p.public_key = "?";
         p.endpoint = "nowhere";
       },
       "invalid key encoding"},
      {"no port", [](EndpointProbe& p) { p.endpoint = "127.0.0.1"; }, "could not resolve endpoint"},
      {"unknown name", [](EndpointProbe& p) { p.endpoint = "no-such-host.invalid:51820"; },
       "could not resolve endpoint"},
      {"low-order peer key", [](EndpointProbe& p) { p.public_key = std::string(43, 'A') + "="; },
       "could not create WireGuard peer state: the peer's public key is a low-order point"},
  };
  for (const auto& c : cases) {
    auto probe = probe_of(peer.endpoint());
    c.change(probe);
    auto result = run(std::move(probe));
    ASSERT_FALSE(result.ok()) << c.name;
    EXPECT_EQ(result.error(), c.expected) << c.name;
  }
  // All the cases with a usable endpoint pointed at this peer, so an empty list shows that they
  // failed before sending anything.
  EXPECT_TRUE(peer.arrivals().empty());
}

TEST_F(ProbeEndpointTest, JunkPrecedesTheFirstInitiation) {
  // The settings are passed as text, as the configuration holds them: packet count, smallest size,
  // largest size and delay in milliseconds.
  auto slots = [](const char* jc, const char* jmin, const char* jmax, const char* jd) {
    tunnel::AmneziaConfig a;
    a.slots[tunnel::AmneziaConfig::kJc] = jc;
    a.slots[tunnel::AmneziaConfig::kJmin] = jmin;
    a.slots[tunnel::AmneziaConfig::kJmax] = jmax;
    a.slots[tunnel::AmneziaConfig::kJd] = jd;
    return a;
  };
  struct Case {
    const char* name;
    std::optional<tunnel::AmneziaConfig> junk;
    // The number of junk packets expected and the bounds of their sizes. They can differ from the
    // settings: sizes of 0 are raised to 1.
    std::size_t count, min, max;
  } cases[] = {
      {"three small packets", slots("3", "1", "3", "0"), 3, 1, 3},
      {"zero sizes give one byte", slots("2", "0", "0", "0"), 2, 1, 1},
      {"count zero", slots("0", "1", "3", "0"), 0, 0, 0},
      {"no junk settings", std::nullopt, 0, 0, 0},
  };
  for (const auto& c : cases) {
    auto server_side = responder();
    ScriptedPeer peer(testing::wireguard_script(server_side));
    auto probe = probe_of(peer.endpoint());
    probe.junk = c.junk;
    ASSERT_TRUE(run(std::move(probe)).ok()) << c.name;
    auto arrivals = peer.arrivals();
    // The junk and the initiation must have arrived by now, since the handshake completed. The
    // confirming keepalive may or may not be there yet, so the count is only a minimum.
    ASSERT_GE(arrivals.size(), c.count + 1) << c.name;
    for (std::size_t i = 0; i < c.count; ++i) {
      EXPECT_GE(arrivals[i].datagram.size(), c.min) << c.name;
      EXPECT_LE(arrivals[i].datagram.size(), c.max) << c.name;
    }
    // The initiation stands directly behind the junk, at index `count`. With no junk it is the
    // very first datagram.
    EXPECT_EQ(arrivals[c.count].datagram.size(), 148u) << c.name;
    EXPECT_EQ(server_side.initiations, 1) << c.name << ": junk did not disturb the handshake";
  }

  // The delays separate the packets, so the initiation comes no sooner than
  // their sum after the probe began; that none follows the last packet is
  // shown by the burst's own test, which notes each pause.
  struct Timing {
    const char* jc;
    const char* jd;
    // One delay fewer than there are packets: 2 packets at 400 ms give 400 ms, and 3 at 250 ms
    // give 500 ms.
    std::chrono::milliseconds at_least;
  } timings[] = {{"2", "400", 400ms}, {"3", "250", 500ms}};
  for (const auto& t : timings) {
    auto server_side = responder();
    ScriptedPeer peer(testing::wireguard_script(server_side));
    auto probe = probe_of(peer.endpoint());
    probe.junk = slots(t.jc, "10", "20", t.jd);
    auto started = Clock::now();
    ASSERT_TRUE(run(std::move(probe)).ok());
    auto arrivals = peer.arrivals();
    const auto count = static_cast<std::size_t>(std::stoi(t.jc));
    ASSERT_GE(arrivals.size(), count + 1);
    EXPECT_EQ(arrivals[count].datagram.size(), 148u);
    EXPECT_GE(arrivals[count].at - started, t.at_least) << "jc " << t.jc << ", jd " << t.jd;
  }
}

// Echo test scripts: each returns the replies for one request that came through the tunnel.
testing::PacketScript answer_with(
    std::function<std::vector<ScriptedPeer::Reply>(WgResponder&, const Datagram&, std::uint16_t sequence)> script) {
  // The returned script holds its own copy of the callback. After the 20-byte IPv4 header the ICMP
  // identifier is at bytes 24 and 25 and the sequence at 26 and 27, high byte first.
  return [script](WgResponder& r, const Datagram& packet) {
    std::uint16_t sequence = static_cast<std::uint16_t>((packet[26] << 8) | packet[27]);
    return script(r, packet, sequence);
  };
}

TEST_F(ProbeEndpointTest, EchoTestFiguresAndChecks) {
  struct Case {
    const char* name;
    testing::PacketScript script;
    ProbeStatus status;
    double loss;
    // With two replies the median is the larger time, so delays of 20 and 40 ms give at least 40
    // ms. It is empty when no reply is expected.
    std::optional<std::chrono::milliseconds> rtt_at_least;  // the scripted delay of the median reply
    std::vector<std::string> log_lines;
  } cases[] = {
      {"every request answered at once",
       answer_with([](WgResponder& r, const Datagram& p, std::uint16_t) {
         return std::vector<ScriptedPeer::Reply>{{0ms, r.seal(testing::echo_reply(p))}};
       }),
       ProbeStatus::complete,
       0.0,
       0ms,
       {"sent=5 received=5 valid=5"}},
      {"requests 0 and 1 answered after 20 and 40 ms",
       answer_with([](WgResponder& r, const Datagram& p, std::uint16_t seq) {
         std::vector<ScriptedPeer::Reply> replies;
         // Requests 2, 3 and 4 stay unanswered, which makes the loss 3 of 5, or 0.6.
         if (seq < 2) replies.push_back({seq == 0 ? 20ms : 40ms, r.seal(testing::echo_reply(p))});
         return replies;
       }),
       ProbeStatus::complete,
       0.6,
       40ms,
       {"sent=5 received=2 valid=2"}},
      {"duplicates, a strange sequence and another identifier",
       answer_with([](WgResponder& r, const Datagram& p, std::uint16_t seq) {
         std::vector<ScriptedPeer::Reply> replies{{0ms, r.seal(testing::echo_reply(p))}};
         // Request 0 brings three extra packets: a second copy, a reply with sequence 7 and one
         // with a changed identifier. With the five proper replies that makes received=8 and
         // valid=5, and the loss stays 0.
         if (seq == 0) {
           replies.push_back({1ms, r.seal(testing::echo_reply(p))});
           replies.push_back({2ms, r.seal(testing::echo_reply(p, std::nullopt, 7))});
           // XOR with a nonzero constant cannot return the same number, so this identifier differs
           // from the request's whatever the probe chose.
           replies.push_back({3ms, r.seal(testing::echo_reply(p, 0x0BAD ^ ((p[24] << 8) | p[25])))});
         }
         return replies;
       }),
       ProbeStatus::complete,
       0.0,
       0ms,
       {"duplicate or unexpected echo seq=0", "duplicate or unexpected echo seq=7",
        "got a V4 packet that was not this echo (len=59)", "sent=5 received=8 valid=5"}},
      {"no reply", nullptr, ProbeStatus::data_plane_failed, 1.0, std::nullopt, {"sent=5 received=0 valid=0"}},
  };
  for (auto& c : cases) {
    // Each case checks for exactly one event of its own.
    app.emitted.clear();
    auto server_side = responder();
    ScriptedPeer peer(testing::wireguard_script(
        server_side,
        c.script ? c.script : [](WgResponder&, const Datagram&) { return std::vector<ScriptedPeer::Reply>{}; }));
    auto result = run(probe_of(peer.endpoint(), "10.77.0.2"));
    // Taken straight after the probe returns, as the upper end of the interval in which any echo
    // time must fit.
    auto returned = Clock::now();
    ASSERT_TRUE(result.ok()) << c.name << ": " << result.error();
    const auto& m = result.value();
    EXPECT_EQ(m.status, c.status) << c.name;
    ASSERT_TRUE(m.loss) << c.name;
    EXPECT_NEAR(*m.loss, c.loss, 1e-9) << c.name;
    ASSERT_EQ(m.echo_rtt.has_value(), c.rtt_at_least.has_value()) << c.name;
    if (m.echo_rtt) {
      EXPECT_GE(*m.echo_rtt, *c.rtt_at_least) << c.name;
      // No request left before the initiation reached the peer, and no reply
      // was read after the probe returned.
      auto arrivals = peer.arrivals();
      ASSERT_FALSE(arrivals.empty()) << c.name;
      EXPECT_LE(*m.echo_rtt, returned - arrivals[0].at) << c.name;
    }
    auto text = log();
    for (const auto& line : c.log_lines) {
      // The peer's endpoint is part of the text sought, so a line logged for a peer on another
      // port does not match.
      EXPECT_NE(text.find("data-plane " + peer.endpoint() + ": " + line), std::string::npos) << c.name << ": " << line;
    }
    ASSERT_EQ(app.emitted.size(), 1u) << c.name;
    // The event reports the handshake while the echo test is still to come, so it reads pending in
    // each case. The final status is found only in the returned result.
    EXPECT_EQ(app.emitted[0].payload["status"], "DATA_PLANE_PENDING") << c.name;
  }
}

TEST_F(ProbeEndpointTest, EchoRequestsAreSentFromTheTunnelAddress) {
  auto server_side = responder();
  std::vector<Datagram> requests;
  ScriptedPeer peer(testing::wireguard_script(server_side, [&](WgResponder& r, const Datagram& p) {
    requests.push_back(p);
    return std::vector<ScriptedPeer::Reply>{{0ms, r.seal(testing::echo_reply(p))}};
  }));
  ASSERT_TRUE(run(probe_of(peer.endpoint(), "10.77.0.2")).ok());
  ASSERT_EQ(requests.size(), 5u);
  for (std::size_t n = 0; n < requests.size(); ++n) {
    ASSERT_EQ(requests[n].size(), 64u) << "59 bytes padded to 16";
    // Bytes 12 to 15 are the source, the probe's tunnel address, and 16 to 19 the destination,
    // which SetUp put in the environment.
    EXPECT_EQ(Datagram(requests[n].begin() + 12, requests[n].begin() + 20), (Datagram{10, 77, 0, 2, 10, 77, 0, 1}));
    // The low byte of the sequence is enough here, as the sequences run from 0 to 4 in the order
    // of arrival.
    EXPECT_EQ(requests[n][27], n);
    EXPECT_EQ(Datagram(requests[n].begin() + 24, requests[n].begin() + 26),
              Datagram(requests[0].begin() + 24, requests[0].begin() + 26))
        << "one identifier per test";
  }

  // An IPv6 tunnel address sends nothing.
  auto other = responder();
  int packets = 0;
  ScriptedPeer v6(testing::wireguard_script(other, [&](WgResponder&, const Datagram&) {
    ++packets;
    return std::vector<ScriptedPeer::Reply>{};
  }));
  // The handshake itself still runs over IPv4 loopback and completes. Only the address inside the
  // tunnel is IPv6, so the failure belongs to the echo test: full loss, no echo time, and a result
  // that is not an error.
  auto result = run(probe_of(v6.endpoint(), "fd00::2"));
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result.value().status, ProbeStatus::data_plane_failed);
  EXPECT_EQ(result.value().loss, 1.0);
  EXPECT_FALSE(result.value().echo_rtt);
  EXPECT_EQ(packets, 0);
  EXPECT_NE(log().find("data-plane " + v6.endpoint() + ": bad tunnel_ip fd00::2"), std::string::npos);
}

}  // namespace
}  // namespace halvicor::probe
