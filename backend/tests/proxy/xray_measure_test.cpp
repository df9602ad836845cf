#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "base/outside_text.hpp"
#include "platform/process_info.hpp"
#include "program/dispatcher.hpp"
#include "proxy/measure_config.hpp"
#include "proxy/probe_request.hpp"
#include "proxy/xray_process.hpp"
#include "support/bin_dir.hpp"
#include "support/fake_app.hpp"
#include "support/https_server.hpp"
#include "support/log_messages.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_folder.hpp"

namespace halvicor::proxy {
namespace {

using nlohmann::json;
using testing::eventually;
using testing::HttpsServer;
using testing::log_messages_starting;
using testing::ScopedEnv;
using testing::TempFolder;
using testing::TestPki;
using Lines = std::vector<std::string>;

const json kMeasureConfig = {
    {"inbounds",
     {{{"tag", "socks"},
       {"port", 0},
       {"listen", "127.0.0.1"},
       {"protocol", "socks"},
       {"settings", {{"auth", "noauth"}, {"udp", false}}}}}},
    {"outbounds", {{{"tag", "proxy"}, {"protocol", "freedom"}}}},
    {"routing", {{"rules", {{{"type", "field"}, {"network", "tcp"}, {"outboundTag", "proxy"}}}}}}};

json measure_args(std::uint64_t timeout_ms, const json& config = kMeasureConfig) {
  return {{"configJson", config.dump()}, {"timeoutMs", timeout_ms}};
}

class XrayMeasureTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::prepare_process(); }

  void point_at(const HttpsServer& server) {
    url_.emplace("HALVICOR_MEASURE_URL", fmt::format("https://localhost:{}/generate_204", server.port()));
  }

  // Starts one measurement through the dispatcher; its reply lands in `reply`.
  void start(const json& args, std::optional<CommandReply>& reply, CommandContext& context) {
    ASSERT_TRUE(invoke_handler(context, "xray_measure", args, [&reply](CommandReply r) { reply = std::move(r); }));
  }

  CommandReply measure(const json& args) {
    std::optional<CommandReply> reply;
    start(args, reply, ctx_);
    EXPECT_TRUE(app_.run_until([&] { return reply.has_value(); }, std::chrono::seconds(30)));
    return reply ? std::move(*reply) : CommandReply::failure("no reply");
  }

  static Lines stops() { return log_messages_starting("xray: "); }

  TempFolder folder_;
  TestPki pki_{folder_.path()};
  ScopedEnv ca_{"HALVICOR_MEASURE_CA_FILE", pki_.ca_file.string()};
  std::optional<ScopedEnv> url_;
  testing::FakeApp app_;
  SdkState state_;
  Runtime runtime_{2, 4};
  CommandContext ctx_{app_, state_, runtime_};
};

TEST_F(XrayMeasureTest, AnAnswerOfAnyStatusIsTimedThroughTheCore) {
  // The second budget lies beyond the clock's end: it counts as no limit, not as none left.
  for (auto [status, budget_ms] : {std::pair<int, std::uint64_t>{204, 8000}, {500, UINT64_MAX}}) {
    HttpsServer server(pki_, status);
    point_at(server);
    auto reply = measure(measure_args(budget_ms));
    ASSERT_TRUE(reply.ok()) << status << ": " << reply.error();
    EXPECT_TRUE(reply.value().is_number_unsigned()) << reply.value();
    EXPECT_LT(reply.value().get<std::uint64_t>(), 8000U);
    EXPECT_EQ(server.request_lines(), Lines{"GET /generate_204 HTTP/1.1"}) << status;
  }
  EXPECT_EQ(stops(), (Lines{"xray: stopped (exit code: 1)", "xray: stopped (exit code: 1)"}));
}

TEST_F(XrayMeasureTest, ARequestPastTheBudgetIsATimeoutAndTheCoreIsStoppedFirst) {
  HttpsServer stalling(pki_, 0);
  point_at(stalling);
  const auto started = std::chrono::steady_clock::now();
  auto reply = measure(measure_args(1500));
  EXPECT_EQ(reply.ok() ? "answered" : reply.error(), "timeout");
  // Ended at its budget: the server never answers. A busy machine may take
  // seconds over it, never tens.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
  EXPECT_EQ(stalling.request_lines().size(), 1U);
  EXPECT_EQ(stops(), Lines{"xray: stopped (exit code: 1)"});
}

TEST_F(XrayMeasureTest, CertificatesAreVerified) {
  HttpsServer server(pki_, 204);
  point_at(server);
  ScopedEnv system_authorities("HALVICOR_MEASURE_CA_FILE", std::nullopt);
  auto reply = measure(measure_args(8000));
  ASSERT_FALSE(reply.ok());
  EXPECT_NE(reply.error().find("certificate"), std::string::npos) << reply.error();
  EXPECT_TRUE(server.request_lines().empty());
}

TEST_F(XrayMeasureTest, ACoreThatNeverOpensItsPortRunsOutOfTime) {
  struct Case {
    const char* name;
    std::uint64_t budget_ms;
    bool core_hangs;
  };
  const Case cases[] = {
      {"a budget of 0: no attempt at all", 0, false},
      {"a core that never listens", 300, true},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(folder_.path() / "pelvane-vpn-core.log");
    ScopedEnv hang("HALVICOR_XRAY_RUN_HANG", c.core_hangs ? std::optional<std::string>("1") : std::nullopt);
    auto reply = measure(measure_args(c.budget_ms));
    EXPECT_EQ(reply.ok() ? "answered" : reply.error(), "xray did not open its probe port in time") << c.name;
    EXPECT_EQ(stops(), Lines{"xray: stopped (exit code: 1)"}) << c.name;
  }
}

TEST_F(XrayMeasureTest, ConfigurationFaultsEndItBeforeAnyCore) {
  const std::pair<std::string, std::string> cases[] = {
      {"a list", "measurement config has no socks inbound"},
      {"no inbounds", "measurement config has no socks inbound"},
      {"inbounds not a list", "measurement config has no socks inbound"},
      {"empty inbounds", "measurement config has no socks inbound"},
      {"no inbound tagged socks", "measurement config has no socks inbound"},
  };
  const json configs[] = {
      json::array({kMeasureConfig}),
      {{"outbounds", json::array()}},
      {{"inbounds", {{"tag", "socks"}}}},
      {{"inbounds", json::array()}},
      {{"inbounds", {{{"tag", "SOCKS"}, {"port", 1}}, {{"protocol", "socks"}}, "socks"}}},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    auto reply = measure(measure_args(8000, configs[i]));
    EXPECT_EQ(reply.ok() ? "answered" : reply.error(), cases[i].second) << cases[i].first;
  }
  auto not_json = measure({{"configJson", "{\"inbounds\": ["}, {"timeoutMs", 8000}});
  ASSERT_FALSE(not_json.ok());
  EXPECT_TRUE(not_json.error().starts_with("measurement config is not valid JSON: ")) << not_json.error();
  EXPECT_EQ(stops(), Lines{});
}

TEST_F(XrayMeasureTest, MeasurementsRunBesideEachOtherAndBesideAConnectionCore) {
  HttpsServer server(pki_, 204);
  point_at(server);
  auto connection = spawn_xray(testing::standin_xray(), "{}", 10853);
  ASSERT_TRUE(connection.ok()) << connection.error();
  std::optional<CommandReply> replies[3];
  for (auto& reply : replies) start(measure_args(8000), reply, ctx_);
  EXPECT_TRUE(app_.run_until([&] { return replies[0] && replies[1] && replies[2]; }, std::chrono::seconds(30)));
  for (auto& reply : replies) EXPECT_TRUE(reply && reply->ok()) << (reply ? reply->error() : "no reply");
  EXPECT_EQ(server.request_lines().size(), 3U);
  auto exited = connection.value().child().has_exited();
  EXPECT_TRUE(exited.ok() && !exited.value()) << "the connection's core was disturbed";
  EXPECT_EQ(stops().size(), 3U);
}

TEST_F(XrayMeasureTest, AMeasurementDroppedHalfWayStopsItsCore) {
  ScopedEnv greeting("HALVICOR_XRAY_RUN_STDOUT", "listening soon\n");
  ScopedEnv hang("HALVICOR_XRAY_RUN_HANG", "1");
  auto own_runtime = std::make_unique<Runtime>(1, 1);
  CommandContext own{app_, state_, *own_runtime};
  std::optional<CommandReply> reply;
  start(measure_args(60000), reply, own);
  ASSERT_TRUE(eventually([] { return !log_messages_starting("[xray] listening soon").empty(); }));
  own_runtime.reset();
  EXPECT_EQ(stops(), Lines{"xray: stopped (exit code: 1)"});
  EXPECT_FALSE(reply.has_value());
}

TEST(MeasureConfig, TheFirstSocksInboundGetsTheReservedPort) {
  struct Case {
    const char* name;
    json config;
    json expected_inbounds;
  };
  const Case cases[] = {
      {"port replaced, other inbounds keep theirs",
       {{"inbounds", {{{"tag", "http"}, {"port", 10809}}, {{"tag", "socks"}, {"port", 10808}}}}},
       {{{"tag", "http"}, {"port", 10809}}, {{"tag", "socks"}, {"port", 4321}}}},
      {"only the first of two socks inbounds",
       {{"inbounds", {{{"tag", "socks"}, {"port", 1}}, {{"tag", "socks"}, {"port", 2}}}}},
       {{{"tag", "socks"}, {"port", 4321}}, {{"tag", "socks"}, {"port", 2}}}},
      {"port added when missing", {{"inbounds", {{{"tag", "socks"}}}}}, {{{"tag", "socks"}, {"port", 4321}}}},
      {"elements that are not records are passed over",
       {{"inbounds", {"socks", {{"tag", "socks"}, {"port", "x"}}}}},
       {"socks", {{"tag", "socks"}, {"port", 4321}}}},
  };
  for (const auto& c : cases) {
    auto prepared = prepare_measure_config(c.config.dump(), 4321);
    ASSERT_TRUE(prepared.ok()) << c.name << ": " << prepared.error();
    EXPECT_EQ(json::parse(prepared.value())["inbounds"], c.expected_inbounds) << c.name;
  }
}

TEST(MeasureConfig, KeepsTheKeyOrderAndIsCompact) {
  struct Case {
    const char* name;
    const char* config;
    const char* prepared;
  };
  const Case cases[] = {
      {"keys as written", R"({"log": {}, "inbounds": [{"tag": "socks", "port": 0}], "api": 1})",
       R"({"log":{},"inbounds":[{"tag":"socks","port":7}],"api":1})"},
      // A repeated key keeps its first place and its last value.
      {"inbounds written twice", R"({"inbounds": [{"tag": "http"}], "log": {}, "inbounds": [{"tag": "socks"}]})",
       R"({"inbounds":[{"tag":"socks","port":7}],"log":{}})"},
      {"a port written twice", R"({"inbounds": [{"port": 1, "tag": "socks", "port": 2}]})",
       R"({"inbounds":[{"port":7,"tag":"socks"}]})"},
  };
  for (const auto& c : cases) {
    auto prepared = prepare_measure_config(c.config, 7);
    ASSERT_TRUE(prepared.ok()) << c.name << ": " << prepared.error();
    EXPECT_EQ(prepared.value(), c.prepared) << c.name;
  }
}

// One object of a few hundred thousand keys is prepared whole and in its
// order; a reader that looked each key up as it inserted it took a minute.
TEST(MeasureConfig, ALargeConfigurationIsPreparedWhole) {
  constexpr std::size_t kKeys = 300'000;
  std::string rest;  // every key but the first, "k0", in an order that is not sorted
  for (std::size_t i = 1; i < kKeys; ++i) rest += fmt::format(R"("k{}":{},)", (i * 7919) % kKeys, i);
  const std::string inbounds = R"("inbounds":[{"tag":"http","port":1},{"tag":"socks","port":)";
  // "k0" is written again at the end: it keeps its first place with its last value.
  const auto config = R"({"k0":0,)" + rest + inbounds + R"(0}],"k0":"again"})";
  const auto expected = R"({"k0":"again",)" + rest + inbounds + "4321}]}";
  auto prepared = prepare_measure_config(config, 4321);
  ASSERT_TRUE(prepared.ok()) << prepared.error();
  const auto& text = prepared.value();
  const auto differs = std::mismatch(text.begin(), text.end(), expected.begin(), expected.end());
  EXPECT_TRUE(text == expected) << "differs from byte " << differs.first - text.begin() << " of " << text.size();
}

// The configuration is a text inside the command's arguments, so the bridge's
// depth limit never saw it; every fault is a failure text, never an exception
// or a blown stack.
TEST(MeasureConfig, TextsThatAreNoConfigurationAreRefusedWithTheirFault) {
  const std::string deep =
      R"({"inbounds": [{"tag": "socks"}], "x": )" + std::string(20000, '[') + std::string(20000, ']') + "}";
  struct Case {
    const char* name;
    std::string text;
    std::string error_start;
  };
  const Case cases[] = {
      {"not JSON", "{inbounds", "measurement config is not valid JSON: [json.exception.parse_error"},
      {"nested 20,000 levels", deep, "measurement config is not valid JSON: nested deeper than 128 levels"},
      {"a number beyond a double", R"({"inbounds": [{"tag": "socks"}], "n": 1e1111})",
       "measurement config is not valid JSON: [json.exception.out_of_range"},
      {"no socks inbound", R"({"inbounds": [{"tag": "http"}]})", "measurement config has no socks inbound"},
  };
  for (const auto& c : cases) {
    auto prepared = prepare_measure_config(c.text, 7);
    ASSERT_FALSE(prepared.ok()) << c.name;
    EXPECT_TRUE(prepared.error().starts_with(c.error_start)) << c.name << ": " << prepared.error();
  }
  // The reader's text quotes where it stopped: one short line of it.
  auto unterminated =
      prepare_measure_config(std::string(R"({"inbounds": [{"tag": ")") + "\x7f\xC2\x9b" + std::string(100'000, 'x'), 7);
  ASSERT_FALSE(unterminated.ok());
  EXPECT_TRUE(unterminated.error().starts_with("measurement config is not valid JSON: [json.exception.parse_error"))
      << unterminated.error();
  EXPECT_FALSE(holds_control_characters(unterminated.error())) << unterminated.error();
  EXPECT_TRUE(unterminated.error().ends_with("…")) << unterminated.error();
  EXPECT_LE(unterminated.error().size(), 200U) << unterminated.error();

  auto nested_within_limit =
      R"({"inbounds": [{"tag": "socks"}], "x": )" + std::string(100, '[') + std::string(100, ']') + "}";
  EXPECT_TRUE(prepare_measure_config(nested_within_limit, 7).ok());
}

TEST(ProbeTime, WholeMillisecondsWithTheFractionDropped) {
  using std::chrono::nanoseconds;
  EXPECT_EQ(whole_milliseconds(nanoseconds(1'234'900'000)), 1234U);
  EXPECT_EQ(whole_milliseconds(nanoseconds(999'999)), 0U);
  EXPECT_EQ(whole_milliseconds(nanoseconds(5'000'000)), 5U);
}

}  // namespace
}  // namespace halvicor::proxy
