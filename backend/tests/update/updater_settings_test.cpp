// Where the updater looks for releases and which key it trusts: the brand's
// in a Release build, and in a build with test hooks only what it is given.
#include <gtest/gtest.h>

#include "support/scoped_env.hpp"
#include "update/updater_facility.hpp"

namespace halvicor::update {
namespace {

using ::halvicor::testing::ScopedEnv;
using Endpoints = std::vector<std::string>;

TEST(UpdaterSettings, TestBuildsAskOnlyTheAddressesTheyAreGiven) {
  AppConfig config;
  config.version = "1.2.6";
  config.updater_endpoints = {"https://m1.pelvane.example/files/app/latest.json",
                              "https://m2.pelvane.example/files/app/latest.json"};
  config.updater_pubkey = "the release key";
  struct Case {
    const char* name;
    std::optional<std::string> endpoints;
    std::optional<std::string> key;
    Endpoints test_build_endpoints;
    std::string test_build_key;
  };
  const Case cases[] = {
      {"nothing given", std::nullopt, std::nullopt, {}, "the release key"},
      {"the stand-in's addresses and key",
       "https://127.0.0.1:40001/files/app/latest.json  https://127.0.0.1:40002/files/app/latest.json",
       "the stand-in's key",
       {"https://127.0.0.1:40001/files/app/latest.json", "https://127.0.0.1:40002/files/app/latest.json"},
       "the stand-in's key"},
      {"an empty list", "", std::nullopt, {}, "the release key"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedEnv endpoints("HALVICOR_TEST_UPDATER_ENDPOINTS", c.endpoints);
    ScopedEnv key("HALVICOR_TEST_UPDATER_PUBKEY", c.key);
    const auto settings = updater_settings(config);
#ifdef HALVICOR_TEST_HOOKS
    EXPECT_EQ(settings.source.endpoints, c.test_build_endpoints);
    EXPECT_EQ(settings.public_key, c.test_build_key);
#else
    EXPECT_EQ(settings.source.endpoints, config.updater_endpoints) << "a Release build cannot be pointed elsewhere";
    EXPECT_EQ(settings.public_key, "the release key");
#endif
    EXPECT_EQ(settings.running_version, "1.2.6");
  }
}

}  // namespace
}  // namespace halvicor::update
