/*
 * Checks the start-up step that loads the SDK and records the outcome. On success the shared state
 * holds the SDK and an empty error; on failure it holds the error text, and start-up still goes
 * on. Either way one log line tells what happened.
 */
#include <gtest/gtest.h>

#include "program/startup.hpp"
#include "support/global_fake_app.hpp"
#include "support/standin_sdk.hpp"

namespace halvicor {
namespace {

using Lines = std::vector<std::string>;

class SetupHookTest : public testing::SdkCallTest {
 protected:
  // Keeps the search from finding an SDK, so a test that sets no path gets the failed load.
  testing::QuietSdkSearch search;
  SdkState state;
};

TEST_F(SetupHookTest, LoadsTheSdkAndSaysFromWhere) {
  const auto path = testing::standin_sdk_path().string();
  search.set("WIRESOCK_SDK_DLL", path);
  setup_hook(testing::global_fake_app_handle(), state);
  // The hook also publishes the app handle for the whole process, which is why these tests use the
  // global fake.
  EXPECT_EQ(global_app_handle(), testing::global_fake_app_handle().get());
  auto inner = state.lock();
  ASSERT_TRUE(inner->sdk);
  EXPECT_EQ(inner->sdk->path(), path);
  EXPECT_EQ(inner->sdk_error, "");
  EXPECT_EQ(logged("sdk "), (Lines{"sdk loaded from " + path}));
}

TEST_F(SetupHookTest, AFailedLoadIsLoggedAndKeptButStartsTheProgram) {
  setup_hook(testing::global_fake_app_handle(), state);
  auto inner = state.lock();
  EXPECT_FALSE(inner->sdk);
  EXPECT_EQ(inner->sdk_error, "WireSock Secure Connect is not installed (no wgbooster.dll found)");
  EXPECT_EQ(logged("sdk "),
            (Lines{"sdk not loaded: WireSock Secure Connect is not installed (no wgbooster.dll found)"}));
}

}  // namespace
}  // namespace halvicor
