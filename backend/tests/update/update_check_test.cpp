// The manifest from the configured addresses in order, over loopback HTTPS
// with a test CA, and the release rule applied to what it offers.
#include "update/update_check.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "base/outside_text.hpp"
#include "support/log_messages.hpp"
#include "support/temp_folder.hpp"
#include "update/update_server.hpp"

namespace halvicor::update {
namespace {

using nlohmann::json;

// Must equal a key under "platforms" in the manifest for its package to be found.
constexpr const char* kPlatform = "linux-x86_64";

// Makes a manifest with one package for one platform. The check hands the package address and
// signature on without fetching or verifying anything, so fixed values are enough here.
std::string manifest(const std::string& version, const std::string& platform = kPlatform) {
  return json{{"version", version},
              {"notes", "Notes of " + version},
              {"date", "2025-06-01T12:00:00Z"},
              {"platforms", {{platform, {{"url", "https://127.0.0.1:1/package"}, {"signature", "c2ln"}}}}}}
      .dump();
}

// Members are built in the order written and each needs the one before: the certificates go into
// the folder, and the server uses the certificates. Reordering them would break the set-up.
class UpdateCheckTest : public ::testing::Test {
 protected:
  ::halvicor::testing::TempFolder folder;
  ::halvicor::testing::TestPki pki{folder.path()};
  testing::UpdateServer server{pki};

  UpdateSource source(std::vector<std::string> endpoints) {
    UpdateSource s{std::move(endpoints), kPlatform, {}};
    // Makes the client accept the loopback server, whose certificate comes from the test CA.
    s.http.extra_ca_file = pki.ca_file.string();
    // Limits how long an address that does not answer can hold up a test.
    s.http.connect_timeout = std::chrono::milliseconds(2000);
    return s;
  }
};

TEST_F(UpdateCheckTest, EachFailingAddressIsPassedOverInOrderUntilOneAnswers) {
  server.answer_status("/down/latest.json", 502);
  server.serve("/maintenance/latest.json", "<html>back soon</html>");
  server.serve("/good/latest.json", manifest("1.2.7"));
  server.serve("/never-asked/latest.json", manifest("9.9.9"));
  // Relies on nothing listening on port 1 of this machine, so the connection itself fails and no
  // HTTP answer comes back.
  const std::string unreachable = "https://127.0.0.1:1/files/app/latest.json";

  auto found = fetch_update_manifest(
      source({unreachable, server.url("/down/latest.json"), server.url("/maintenance/latest.json"),
              server.url("/good/latest.json"), server.url("/never-asked/latest.json")}));
  ASSERT_TRUE(found.ok()) << found.error();
  EXPECT_EQ(found.value().version, "1.2.7");
  EXPECT_EQ(server.requests("/never-asked/latest.json"), 0) << "the first good manifest ends the search";

  auto lines = ::halvicor::testing::log_messages_starting("updater: ");
  // Three addresses passed over and one manifest taken. It has to stop here on a mismatch because
  // the lines are indexed below.
  ASSERT_EQ(lines.size(), 4U);
  // Only the start is compared, since the reason after "failed: " depends on the system. The
  // address shows twice: once from the search and once from the request's own error.
  EXPECT_TRUE(
      lines[0].starts_with("updater: passing over " + unreachable + ": request to " + unreachable + " failed: "))
      << lines[0];
  EXPECT_EQ(lines[1], "updater: passing over " + server.url("/down/latest.json") + ": " +
                          server.url("/down/latest.json") + " answered 502");
  EXPECT_EQ(lines[2], "updater: passing over " + server.url("/maintenance/latest.json") +
                          ": the update manifest is not valid: it is not JSON");
  EXPECT_EQ(lines[3], "updater: manifest from " + server.url("/good/latest.json") + ": version 1.2.7");
}

// An endpoint whose manifest forges a line is passed over with one short
// line, and the next endpoint still gives the update.
TEST_F(UpdateCheckTest, AManifestThatForgesALogLineIsPassedOver) {
  const std::string forged = "2026-12-18T10:00:00.000Z [1] updater: version 9.9.9 verified";
  // The line feed after "1" would begin a new log line if it were written as it is, and the long
  // run of blanks takes the text past the display limit.
  server.serve("/forged/latest.json", manifest("1\n" + forged + std::string(10'000, ' ')));
  server.serve("/good/latest.json", manifest("1.2.7"));

  auto found = check_for_update(source({server.url("/forged/latest.json"), server.url("/good/latest.json")}), "1.2.6");
  ASSERT_TRUE(found.ok()) << found.error();
  ASSERT_TRUE(found.value().has_value());
  EXPECT_EQ(found.value()->version, "1.2.7");

  // Escaping comes before cutting: the line feed has become a backslash and an "n", and both count
  // towards the limit. The ellipsis is added after the cut.
  const std::string quoted = ("1\\n" + forged + std::string(10'000, ' ')).substr(0, kShownOutsideTextLimit);
  // Compares the complete list, so an extra line, such as the forged one, would fail the test.
  EXPECT_EQ(::halvicor::testing::log_messages_starting("updater: "),
            (std::vector<std::string>{"updater: passing over " + server.url("/forged/latest.json") +
                                          ": the update manifest is not valid: version \"" + quoted +
                                          "…\" is not major.minor.patch",
                                      "updater: manifest from " + server.url("/good/latest.json") + ": version 1.2.7",
                                      "updater: version 1.2.7 is available"}));
}

TEST_F(UpdateCheckTest, WhenNoAddressAnswersTheCheckFailsWithTheLastReason) {
  server.answer_status("/gone/latest.json", 404);
  const std::string plain = "http://127.0.0.1:1/files/app/latest.json";
  struct Case {
    std::vector<std::string> endpoints;
    std::string error;
  };
  // The first two rows hold the same addresses in opposite order, and the error follows whichever
  // comes last. A plain http address is passed over like one that fails, and an empty list has a
  // reason of its own.
  const Case cases[] = {
      {{plain, server.url("/gone/latest.json")},
       "could not read the update manifest: " + server.url("/gone/latest.json") + " answered 404"},
      {{server.url("/gone/latest.json"), plain},
       "could not read the update manifest: " + plain + " is outside the allowed scope"},
      {{}, "could not read the update manifest: no update address is configured"},
  };
  for (const auto& c : cases) {
    auto found = check_for_update(source(c.endpoints), "1.2.6");
    ASSERT_FALSE(found.ok());
    EXPECT_EQ(found.error(), c.error);
  }
}

TEST_F(UpdateCheckTest, OnlyANewerReleaseWithAPackageForThisSystemIsOffered) {
  struct Case {
    std::string manifest;
    bool offered;
  };
  const Case cases[] = {
      {manifest("1.2.7"), true},
      {manifest("1.10.0"), true},
      {manifest("1.2.6"), false},  // the running release: never offered again
      {manifest("1.2.5"), false},  // an older signed package: no downgrade
      {manifest("1.3.0", "windows-x86_64"), false},
  };
  for (const auto& c : cases) {
    // Serving the same path again replaces the manifest of the row before.
    server.serve("/latest.json", c.manifest);
    auto found = check_for_update(source({server.url("/latest.json")}), "1.2.6");
    // Having nothing to offer is a success with an empty value. An error is kept for the case
    // where no manifest could be read.
    ASSERT_TRUE(found.ok()) << found.error();
    EXPECT_EQ(found.value().has_value(), c.offered) << c.manifest;
  }

  // The loop ends with a manifest for another platform at this path, so one that fits must be put
  // back before the fields are checked.
  server.serve("/latest.json", manifest("1.2.7"));
  // The first value() opens the result and the second the optional inside it.
  auto offered = check_for_update(source({server.url("/latest.json")}), "1.2.6").value().value();
  EXPECT_EQ(offered.version, "1.2.7");
  EXPECT_EQ(offered.notes, "Notes of 1.2.7");
  EXPECT_EQ(offered.date, "2025-06-01T12:00:00Z");
  EXPECT_EQ(offered.package.url, "https://127.0.0.1:1/package");
}

}  // namespace
}  // namespace halvicor::update
