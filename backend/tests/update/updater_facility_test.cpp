// The updater facility as the page calls it: check, then download and
// install the held release, with the progress events in between.
#include "update/updater_facility.hpp"

#include <gtest/gtest.h>

#include "program/sdk_state.hpp"
#include "support/fake_app.hpp"
#include "support/temp_folder.hpp"
#include "update/minisign_signer.hpp"
#include "update/update_package.hpp"
#include "update/update_server.hpp"

namespace halvicor::update {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class UpdaterFacilityTest : public ::testing::Test {
 protected:
  ::halvicor::testing::TempFolder folder;
  ::halvicor::testing::TestPki pki{folder.path()};
  testing::UpdateServer server{pki};
  testing::MinisignSigner signer;
  fs::path marker = folder.path() / "installed";
  ::halvicor::testing::FakeApp app;
  SdkState state;
  Runtime runtime{2, 2};
  CommandContext ctx{app, state, runtime};
  facilities::FacilityHost host;

  void SetUp() override {
    UpdaterSettings settings{
        {{server.url("/files/app/latest.json")}, "linux-x86_64", {}}, signer.public_key_config(), "1.2.6"};
    settings.source.http.extra_ca_file = pki.ca_file.string();
    register_updater_facility(host, ctx, settings);
  }

  void offer(const std::string& version, const std::string& package_path, const std::string& bytes) {
    json manifest{{"version", version},
                  {"notes", "What is new"},
                  {"platforms",
                   {{"linux-x86_64",
                     {{"url", server.url(package_path)},
                      {"signature", signer.manifest_signature(bytes, testing::for_release(version))}}}}}};
    server.serve("/files/app/latest.json", manifest.dump());
    server.serve(package_path, bytes);
  }

  std::string package() const { return "#!/bin/sh\n: > '" + marker.string() + "'\n#" + std::string(100000, 'x'); }

  CommandReply call(const std::string& operation, const json& args = json::object()) {
    std::optional<CommandReply> reply;
    host.call("updater|" + operation, args, [&](CommandReply r) { reply = std::move(r); });
    EXPECT_TRUE(app.run_until([&] { return reply.has_value(); }, std::chrono::seconds(20))) << operation;
    return reply.value_or(CommandReply::failure("no answer"));
  }

  static constexpr const char* kChannel = "updater://download/7";

  std::vector<json> progress_events() const {
    std::vector<json> events;
    for (const auto& e : app.emitted) {
      if (e.event == kChannel) events.push_back(json::parse(e.payload.dump()));
    }
    return events;
  }
};

TEST_F(UpdaterFacilityTest, ACheckedReleaseIsDownloadedVerifiedAndRunWithItsProgressTold) {
  auto bytes = package();
  offer("1.2.7", "/package", bytes);
  auto found = call("check");
  ASSERT_TRUE(found.ok()) << found.error();
  auto record = json::parse(found.value().dump());
  EXPECT_EQ(record, (json{{"rid", record["rid"]},
                          {"version", "1.2.7"},
                          {"currentVersion", "1.2.6"},
                          {"body", "What is new"},
                          {"date", nullptr}}));

  auto installed = call("download_and_install", {{"rid", record["rid"]}, {"channel", kChannel}});
  ASSERT_TRUE(installed.ok()) << installed.error();
  EXPECT_TRUE(fs::exists(marker));
  EXPECT_FALSE(fs::exists(update_package_path()));

  auto events = progress_events();
  ASSERT_GE(events.size(), 3U);
  EXPECT_EQ(events.front(), (json{{"event", "Started"}, {"data", {{"contentLength", bytes.size()}}}}));
  EXPECT_EQ(events.back(), (json{{"event", "Finished"}}));
  std::uint64_t told = 0;
  for (std::size_t i = 1; i + 1 < events.size(); ++i) {
    EXPECT_EQ(events[i]["event"], "Progress");
    told += events[i]["data"]["chunkLength"].get<std::uint64_t>();
  }
  EXPECT_EQ(told, bytes.size());
}

TEST_F(UpdaterFacilityTest, WithoutAnAnnouncedLengthStartedCarriesNone) {
  auto bytes = package();
  offer("1.2.7", "/package", bytes);
  server.serve_unannounced("/package", bytes, 4);
  auto rid = json::parse(call("check").value().dump())["rid"];
  ASSERT_TRUE(call("download", {{"rid", rid}, {"channel", kChannel}}).ok());
  EXPECT_FALSE(fs::exists(marker)) << "a download alone runs nothing";
  EXPECT_EQ(progress_events().front()["data"], json::object());

  ASSERT_TRUE(call("install", {{"rid", rid}}).ok());
  EXPECT_TRUE(fs::exists(marker));
  auto again = call("install", {{"rid", rid}});
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error(), "the update has not been downloaded");
}

TEST_F(UpdaterFacilityTest, NoNewerReleaseAnswersNull) {
  offer("1.2.6", "/package", package());
  auto found = call("check");
  ASSERT_TRUE(found.ok()) << found.error();
  EXPECT_TRUE(found.value().is_null());
}

TEST_F(UpdaterFacilityTest, CallsThatNameNoHeldReleaseAreRefused) {
  struct Case {
    json args;
    std::string error;
  };
  const Case cases[] = {
      {json::object(),
       "invalid args `rid` for command `updater|download_and_install`: command "
       "updater|download_and_install missing required key rid"},
      {{{"rid", 41}}, "no update is held under 41"},
  };
  for (const auto& c : cases) {
    auto reply = call("download_and_install", c.args);
    ASSERT_FALSE(reply.ok());
    EXPECT_EQ(reply.error(), c.error);
  }
}

TEST_F(UpdaterFacilityTest, ATamperedPackageFailsTheCallAndIsNotRun) {
  auto bytes = package();
  offer("1.2.7", "/package", bytes);
  server.serve("/package", bytes + "\necho appended after signing");
  auto rid = json::parse(call("check").value().dump())["rid"];
  auto installed = call("download_and_install", {{"rid", rid}, {"channel", kChannel}});
  ASSERT_FALSE(installed.ok());
  EXPECT_EQ(installed.error(), "the update package does not match its signature");
  EXPECT_FALSE(fs::exists(marker));
  EXPECT_FALSE(fs::exists(update_package_path()));
  ASSERT_FALSE(progress_events().empty());
  EXPECT_NE(progress_events().back()["event"], "Finished");
}

// Every check and every attempt holds the facility's state; a failed attempt
// must leave it whole for the next release.
TEST_F(UpdaterFacilityTest, AfterARefusedPackageTheNextCheckedReleaseInstalls) {
  auto bytes = package();
  offer("1.2.7", "/package", bytes);
  server.serve("/package", bytes + "\n# changed after signing");
  auto first = call("download_and_install", {{"rid", json::parse(call("check").value().dump())["rid"]}});
  ASSERT_FALSE(first.ok());
  EXPECT_EQ(first.error(), "the update package does not match its signature");

  offer("1.2.8", "/package", bytes);
  auto second = call("download_and_install", {{"rid", json::parse(call("check").value().dump())["rid"]}});
  ASSERT_TRUE(second.ok()) << second.error();
  EXPECT_TRUE(fs::exists(marker));
}

}  // namespace
}  // namespace halvicor::update
