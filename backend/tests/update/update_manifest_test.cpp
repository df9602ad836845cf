/*
 * Gives JSON texts to read_update_manifest together with a platform name, and checks the fields it
 * returns or the exact error. The accepted manifests show that only the named platform's package
 * is picked and which parts may be missing. The refused ones separate a manifest of the wrong
 * shape from a package address that cannot be used, each with its own opening words. The last test
 * fills fields with control characters and very long text, and checks that the error stays short
 * and on one line.
 */
#include "update/update_manifest.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "base/outside_text.hpp"

namespace halvicor::update {
namespace {

constexpr const char* kPlatform = "linux-x86_64";

TEST(UpdateManifestTest, AFullManifestGivesThisSystemsPackage) {
  auto manifest = read_update_manifest(R"({
    "version": "1.2.7",
    "notes": "Faster start",
    "date": "2025-06-01T12:00:00Z",
    "platforms": {
      "windows-x86_64": {"url": "https://m1.example/w.exe", "signature": "d2luZG93cw=="},
      "linux-x86_64": {"url": "https://m1.example/l", "signature": "bGludXg="}
    }
  })",
                                       kPlatform);
  ASSERT_TRUE(manifest.ok()) << manifest.error();
  EXPECT_EQ(manifest.value().version, "1.2.7");
  EXPECT_EQ(manifest.value().notes, "Faster start");
  EXPECT_EQ(manifest.value().date, "2025-06-01T12:00:00Z");
  // Checked before it is dereferenced below, because a manifest without an entry for this platform
  // is still valid.
  ASSERT_TRUE(manifest.value().package);
  // The other platform is listed first, so this also shows that the entry is chosen by its key and
  // not by position.
  EXPECT_EQ(manifest.value().package->url, "https://m1.example/l");
  EXPECT_EQ(manifest.value().package->signature, "bGludXg=");
}

TEST(UpdateManifestTest, WhatMayBeLeftOut) {
  // The version and a "platforms" object, even an empty one, are the least a manifest can hold.
  auto bare = read_update_manifest(R"({"version": "1.2.7", "platforms": {}})", kPlatform);
  ASSERT_TRUE(bare.ok()) << bare.error();
  EXPECT_EQ(bare.value().notes, std::nullopt);
  EXPECT_EQ(bare.value().date, std::nullopt);
  EXPECT_EQ(bare.value().package, std::nullopt) << "no package for this system: nothing to offer";

  // A null "notes" is accepted, though a number there is refused.
  auto unsigned_package = read_update_manifest(
      R"({"version": "1.2.7", "notes": null, "platforms": {"linux-x86_64": {"url": "https://m1.example/l"}}})",
      kPlatform);
  ASSERT_TRUE(unsigned_package.ok()) << unsigned_package.error();
  // A missing signature becomes an empty string, not an absent one, so the package is still
  // returned.
  EXPECT_EQ(unsigned_package.value().package->signature, "") << "refused later, when it would be downloaded";
}

TEST(UpdateManifestTest, MalformedManifestsAreRefusedWithTheReason) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"<html>mirror maintenance</html>", "the update manifest is not valid: it is not JSON"},
      {"[]", "the update manifest is not valid: invalid type: sequence, expected a map"},
      {R"({"platforms": {}})", "the update manifest is not valid: missing field `version`"},
      {R"({"version": 127, "platforms": {}})",
       "the update manifest is not valid: invalid type: integer `127`, expected a string"},
      {R"({"version": "1.2.7-rc1", "platforms": {}})",
       "the update manifest is not valid: version \"1.2.7-rc1\" is not major.minor.patch"},
      {R"({"version": "1.2.7"})", "the update manifest is not valid: missing field `platforms`"},
      {R"({"version": "1.2.7", "notes": 5, "platforms": {}})",
       "the update manifest is not valid: invalid type: integer `5`, expected a string"},
      {R"({"version": "1.2.7", "platforms": {"linux-x86_64": "https://m1.example/l"}})",
       "the update manifest is not valid: invalid type: string \"https://m1.example/l\", expected a map"},
      {R"({"version": "1.2.7", "platforms": {"linux-x86_64": {"signature": "eA=="}}})",
       "the update manifest is not valid: missing field `url`"},
      {R"({"version": "1.2.7", "platforms": {"linux-x86_64": {"url": "http://m1.example/l", "signature": "eA=="}}})",
       "the update package address is not https: http://m1.example/l"},
      {R"({"version": "1.2.7", "platforms": {"linux-x86_64": {"url": "file:///tmp/l", "signature": "eA=="}}})",
       "the update package address is not https: file:///tmp/l"},
      // An address that cannot be fetched is not offered, and what shows it
      // leaves out a password.
      {R"({"version": "1.2.7", "platforms": {"linux-x86_64": {"url": "https://", "signature": "eA=="}}})",
       "the update package address is not an address: (not an address)"},
      {R"({"version": "1.2.7", "platforms": {"linux-x86_64": {"url": "https://updates example/app"}}})",
       "the update package address is not an address: (not an address)"},
      {R"({"version": "1.2.7", "platforms": {"linux-x86_64": {"url": "https://[::1/app"}}})",
       "the update package address is not an address: (not an address)"},
      {R"({"version": "1.2.7", "platforms": {"linux-x86_64": {"url": "https://user:pw@m1.example/l?t=1"}}})",
       "the update package address carries a user name or password: https://m1.example/l"},
  };
  for (const auto& c : cases) {
    auto manifest = read_update_manifest(c.text, kPlatform);
    ASSERT_FALSE(manifest.ok()) << c.text;
    EXPECT_EQ(manifest.error(), c.error) << c.text;
  }
}

// A manifest is not signed: what its fields say reaches a failure text, the
// log and the page only as one short line.
TEST(UpdateManifestTest, AHostileFieldIsQuotedOnOneShortLine) {
  // Holds a line feed to begin a false log line, a carriage return, and an escape sequence that
  // clears a terminal screen. All three must come out as visible backslash text.
  const std::string forged = "1\n2026-12-18T10:00:00.000Z [1] updater: version 9.9.9 verified with key 0\r\x1b[2J";
  const std::string long_text(100'000, '9');
  struct Case {
    const char* name;
    // Kept as a JSON value and not as text: dump() escapes the control characters, so the manifest
    // is valid JSON and they come back only once it is parsed.
    nlohmann::json manifest;
    std::string error;
  };
  const Case cases[] = {
      {"a version that writes a line of its own",
       {{"version", forged}, {"platforms", nlohmann::json::object()}},
       "the update manifest is not valid: version \"1\\n2026-12-18T10:00:00.000Z [1] updater: version 9.9.9 "
       "verified with key 0\\r\\x1b[2J\" is not major.minor.patch"},
      {"a long version",
       {{"version", long_text}, {"platforms", nlohmann::json::object()}},
       "the update manifest is not valid: version \"" + long_text.substr(0, kShownOutsideTextLimit) +
           "…\" is not major.minor.patch"},
      {"a field of the wrong type",
       {{"version", "1.2.7"}, {"platforms", {{kPlatform, "C1 \xC2\x9b" + long_text}}}},
       "the update manifest is not valid: invalid type: string \"C1 \\u009b" +
           long_text.substr(0, kShownOutsideTextLimit - 9) + "…\", expected a map"},
      {"an address with a control in its host",
       {{"version", "1.2.7"}, {"platforms", {{kPlatform, {{"url", "https://0x%7f.1/p"}}}}}},
       "the update package address has a control character in its host: (not an address)"},
  };
  for (const auto& c : cases) {
    auto manifest = read_update_manifest(c.manifest.dump(), kPlatform);
    ASSERT_FALSE(manifest.ok()) << c.name;
    // An exact comparison covers both the escaping and the place of the cut; looking for a part of
    // the text would miss anything left over after it.
    EXPECT_EQ(manifest.error(), c.error) << c.name;
  }
}

}  // namespace
}  // namespace halvicor::update
