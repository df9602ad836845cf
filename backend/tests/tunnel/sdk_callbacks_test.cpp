#include "tunnel/sdk_callbacks.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "app/json_text.hpp"
#include "program/sdk_state.hpp"
#include "support/fake_app.hpp"
#include "support/global_fake_app.hpp"
#include "support/standin_sdk.hpp"
#include "tunnel/sdk_json.hpp"

namespace halvicor::tunnel {
namespace {

using nlohmann::json;
using Lines = std::vector<std::string>;

class SdkCallbackTest : public testing::SdkCallTest {};

// \xFF cannot occur in UTF-8, so it comes back as U+FFFD, the bytes EF BF BD. A null handle still
// logs but has nothing to emit on, and a null text does neither: three calls leave two lines and
// one emission.
TEST_F(SdkCallbackTest, LogTextIsCopiedRepairedLoggedAndEmitted) {
  testing::FakeApp app;
  forward_sdk_log(&app, "tunnel \xFF up");
  forward_sdk_log(nullptr, "before the handle is set");
  forward_sdk_log(&app, nullptr);
  EXPECT_EQ(logged("sdk-"), (Lines{"sdk-log: tunnel \xEF\xBF\xBD up", "sdk-log: before the handle is set"}));
  ASSERT_EQ(app.emitted.size(), 1U);
  EXPECT_EQ(app.emitted[0].event, "wg://log");
  EXPECT_EQ(app.emitted[0].payload, json("tunnel \xEF\xBF\xBD up"));
}

TEST_F(SdkCallbackTest, OnlyEventTypesZeroAndOneAreLoggedButAllAreEmitted) {
  testing::FakeApp app;
  // The loop logs types 0 and 1 but not 5, then the null handle logs the first record again and
  // the null record adds nothing: three lines. The three emissions come from the loop alone. The
  // large data value is 2^64 - 1, which a signed or floating-point step would change.
  const sdk_abi::SdkEventRecord records[] = {{0, 7, 1}, {1, 0, 18446744073709551615ULL}, {5, 2, 3}};
  for (const auto& record : records) forward_sdk_event(&app, &record);
  forward_sdk_event(nullptr, &records[0]);
  forward_sdk_event(&app, nullptr);
  EXPECT_EQ(logged("sdk-"),
            (Lines{"sdk-event: type=0 status=7 data=1", "sdk-event: type=1 status=0 data=18446744073709551615",
                   "sdk-event: type=0 status=7 data=1"}));
  ASSERT_EQ(app.emitted.size(), 3U);
  EXPECT_EQ(app.emitted[2].event, "wg://event");
  EXPECT_EQ(to_json_text(app.emitted[1].payload), R"({"event_type":1,"status":0,"data":18446744073709551615})");
  EXPECT_EQ(app.emitted[2].payload, (nlohmann::ordered_json{{"event_type", 5}, {"status", 2}, {"data", 3}}));
}

// The SDK reports from its own thread while the caller holds SdkState inside
// an export: the callbacks must get through without the lock or the main thread.
TEST_F(SdkCallbackTest, CallbacksFromTheSdksThreadNeedNoLockAndReachThePage) {
  auto& app = testing::global_fake_app();
  // The fake app is global and may already hold emissions, so the checks below count from this
  // size.
  const auto emitted_before = app.emitted.size();
  SdkState state;
  // The temporary guard is destroyed at the end of this statement, so the block below can take the
  // lock afresh.
  state.lock()->sdk.emplace(testing::load_standin_sdk());
  // \xC3 opens a two-byte sequence that the following space breaks off, so one U+FFFD replaces it.
  // Event records are type, status and data, separated by semicolons.
  script.set("HALVICOR_SDK_CALLBACK_AT", "wgb_start_tunnel")
      .set("HALVICOR_SDK_LOG_TEXT", "handshake \xC3 sent")
      .set("HALVICOR_SDK_EVENTS", "1,2,3;5,0,9");
  {
    auto inner = state.lock();
    auto handle = inner->sdk->get_handle_ex(Mode::Kernel);
    ASSERT_TRUE(handle.ok());
    const InterfaceConfig iface{"k", "10.8.0.2/32", std::nullopt, std::nullopt, std::nullopt};
    const PeerConfig peer{"p", "0.0.0.0/0", "e:1", std::nullopt, std::nullopt};
    ASSERT_TRUE(
        inner->sdk->create_sdk_tunnel(Mode::Kernel, handle.value(), "Halvicor", iface, peer, std::nullopt, std::nullopt)
            .ok());
    ASSERT_TRUE(inner->sdk->start_tunnel(Mode::Kernel, handle.value()).ok());
    inner->sdk->release_handle(Mode::Kernel, handle.value());
  }
  auto lines = logged();
  auto start = std::find(lines.begin(), lines.end(), "ffi: -> wgb_start_tunnel");
  ASSERT_NE(start, lines.end());
  // The callback lines must stand between the call line and the result line, which shows that they
  // got through while start_tunnel was still running. Type 5 is missing here yet appears among the
  // emissions below.
  EXPECT_EQ(Lines(start, start + 4), (Lines{"ffi: -> wgb_start_tunnel", "sdk-log: handshake \xEF\xBF\xBD sent",
                                            "sdk-event: type=1 status=2 data=3", "ffi: <- wgb_start_tunnel = 1"}));
  EXPECT_EQ(journal.entries()[2],
            (json{{"callbacks", "wgb_start_tunnel"}, {"thread", "own"}, {"log", true}, {"events", 2}}));

  // One log text and two events make three, in the order sent, so the last index is the type 5
  // event.
  ASSERT_EQ(app.emitted.size(), emitted_before + 3);
  EXPECT_EQ(app.emitted[emitted_before].event, "wg://log");
  EXPECT_EQ(app.emitted[emitted_before].payload, json("handshake \xEF\xBF\xBD sent"));
  EXPECT_EQ(app.emitted[emitted_before + 2].event, "wg://event");
  EXPECT_EQ(app.emitted[emitted_before + 2].payload,
            (nlohmann::ordered_json{{"event_type", 5}, {"status", 0}, {"data", 9}}));
}

TEST(TunnelStatsJson, NumbersPassUnchangedAndLossMayBeNull) {
  struct Case {
    sdk_abi::SdkTunnelState state;
    const char* expected;
  };
  // 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold, so it exposes a
  // detour through floating point. 0.1F must print as 0.1, not as the longer digits it gets once
  // widened to double. JSON has no spelling for NaN or infinity, hence null.
  const Case cases[] = {
      {{-1, 0, 0, 0.0F, 0},
       R"({"timeSinceLastHandshake":-1,"txBytes":0,"rxBytes":0,"estimatedLoss":0.0,"estimatedRtt":0})"},
      {{12, 18446744073709551615ULL, 9007199254740993ULL, 0.1F, 35},
       R"({"timeSinceLastHandshake":12,"txBytes":18446744073709551615,"rxBytes":9007199254740993,"estimatedLoss":0.1,"estimatedRtt":35})"},
      {{3, 1, 2, std::numeric_limits<float>::quiet_NaN(), -4},
       R"({"timeSinceLastHandshake":3,"txBytes":1,"rxBytes":2,"estimatedLoss":null,"estimatedRtt":-4})"},
      {{3, 1, 2, std::numeric_limits<float>::infinity(), 1},
       R"({"timeSinceLastHandshake":3,"txBytes":1,"rxBytes":2,"estimatedLoss":null,"estimatedRtt":1})"},
      {{3, 1, 2, 0.3333333F, 1},
       R"({"timeSinceLastHandshake":3,"txBytes":1,"rxBytes":2,"estimatedLoss":0.3333333,"estimatedRtt":1})"},
  };
  for (const auto& c : cases) EXPECT_EQ(to_json_text(tunnel_stats_json(c.state)), c.expected);
}

TEST_F(SdkCallbackTest, StatisticsComeFromTheSdkRecordByValue) {
  auto sdk = testing::load_standin_sdk();
  auto handle = sdk.get_handle_ex(Mode::Adapter);
  ASSERT_TRUE(handle.ok());
  // The values follow the order of the JSON keys expected below: handshake, sent, received, loss,
  // round trip.
  script.set("HALVICOR_SDK_STATE", "-5,18446744073709551615,7,nan,-3");
  auto state = sdk.get_tunnel_state(Mode::Adapter, handle.value());
  ASSERT_TRUE(state.ok());
  EXPECT_EQ(
      to_json_text(tunnel_stats_json(state.value())),
      R"({"timeSinceLastHandshake":-5,"txBytes":18446744073709551615,"rxBytes":7,"estimatedLoss":null,"estimatedRtt":-3})");
  sdk.release_handle(Mode::Adapter, handle.value());
}

}  // namespace
}  // namespace halvicor::tunnel
