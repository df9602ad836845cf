// A release's package: downloaded over loopback HTTPS, held as a new file,
// verified over the held bytes, run, and deleted.
#include "update/update_package.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <numeric>

#include "support/temp_folder.hpp"
#include "update/minisign_signer.hpp"
#include "update/update_server.hpp"

namespace halvicor::update {
namespace {

namespace fs = std::filesystem;
using ::halvicor::testing::read_file;

class UpdatePackageTest : public ::testing::Test {
 protected:
  ::halvicor::testing::TempFolder folder;
  ::halvicor::testing::TestPki pki{folder.path()};
  testing::UpdateServer server{pki};
  testing::MinisignSigner signer;
  MinisignKey key = read_minisign_key(signer.public_key_config()).value();
  fs::path marker = folder.path() / "installed";
  facilities::HttpOptions http;

  std::optional<std::uint64_t> announced{0};
  std::vector<std::uint64_t> pieces;
  DownloadProgress progress{[this](auto length) { announced = length; }, [this](auto n) { pieces.push_back(n); }};

  void SetUp() override { http.extra_ca_file = pki.ca_file.string(); }

  // A package that notes which one ran, with `exit_code`; padded so that it
  // arrives in several pieces.
  std::string package(const std::string& name, int exit_code = 0) {
    return "#!/bin/sh\necho " + name + " > '" + marker.string() + "'\nexit " + std::to_string(exit_code) + "\n#" +
           std::string(200000, 'x') + "\n";
  }

  AvailableUpdate update(const std::string& path, std::string signature) {
    return {"1.2.7", std::nullopt, std::nullopt, {server.url(path), std::move(signature)}};
  }

  Result<platform::HeldFile> fetch(const AvailableUpdate& u) {
    return fetch_verified_package(u, key, "1.2.6", http, progress);
  }
  std::uint64_t downloaded() const { return std::accumulate(pieces.begin(), pieces.end(), std::uint64_t{0}); }
};

TEST_F(UpdatePackageTest, AVerifiedPackageRunsAsItWasCheckedEvenIfItsNameIsReplaced) {
  auto bytes = package("verified");
  server.serve("/package", bytes);
  auto held = fetch(update("/package", signer.manifest_signature(bytes)));
  ASSERT_TRUE(held.ok()) << held.error();
  EXPECT_EQ(held.value().path(), update_package_path());
  EXPECT_EQ(read_file(update_package_path()), bytes);

  // Someone puts another program at the name between the check and the run.
  fs::remove(update_package_path());
  std::ofstream(update_package_path()) << "#!/bin/sh\necho swapped > '" << marker.string() << "'\n";
  fs::permissions(update_package_path(), fs::perms::owner_all);

  auto ran = run_update_package(std::move(held.value()));
  ASSERT_TRUE(ran.ok()) << ran.error();
  EXPECT_EQ(read_file(marker), "verified\n");
  EXPECT_TRUE(fs::exists(update_package_path())) << "only the held file is deleted, not what replaced it";
}

TEST_F(UpdatePackageTest, ProgressIsToldWithAndWithoutAnAnnouncedLength) {
  auto bytes = package("any");
  server.serve("/announced", bytes);
  server.serve_unannounced("/unannounced", bytes, 8);
  server.redirect("/moved", "/announced");
  struct Case {
    const char* path;
    std::optional<std::uint64_t> length;
  };
  for (const Case& c :
       {Case{"/announced", bytes.size()}, Case{"/unannounced", std::nullopt}, Case{"/moved", bytes.size()}}) {
    pieces.clear();
    announced = 0;
    auto held = fetch(update(c.path, signer.manifest_signature(bytes)));
    ASSERT_TRUE(held.ok()) << c.path << ": " << held.error();
    EXPECT_EQ(announced, c.length) << c.path << ": told once, for the final answer only";
    EXPECT_GT(pieces.size(), 1U) << c.path;
    EXPECT_EQ(downloaded(), bytes.size()) << c.path;
    held.value().remove();
  }
}

TEST_F(UpdatePackageTest, APackageThatDoesNotVerifyIsDeletedAndNeverRun) {
  auto bytes = package("tampered");
  auto changed = bytes;
  changed[changed.size() / 2] = 'y';
  server.serve("/changed", changed);
  server.serve("/package", bytes);
  testing::MinisignSigner stranger;
  struct Case {
    const char* fault;
    AvailableUpdate update;
    std::string error;
  };
  const Case cases[] = {
      {"changed after signing", update("/changed", signer.manifest_signature(bytes)),
       "the update package does not match its signature"},
      {"signed by another key", update("/package", stranger.manifest_signature(bytes)),
       "the update is signed with key " + key_id_text(stranger.key_id()) + ", not with the configured key " +
           key_id_text(signer.key_id())},
      {"a forged trusted comment",
       update("/package", signer.manifest_signature(bytes, testing::with_written_comment("forged"))),
       "the trusted comment of the update signature does not verify"},
  };
  for (const auto& c : cases) {
    auto held = fetch(c.update);
    ASSERT_FALSE(held.ok()) << c.fault;
    EXPECT_EQ(held.error(), c.error) << c.fault;
    EXPECT_FALSE(fs::exists(update_package_path())) << c.fault;
  }
  EXPECT_FALSE(fs::exists(marker));
}

TEST_F(UpdatePackageTest, WhatIsRefusedBeforeAnythingIsWritten) {
  server.serve("/package", package("never"));
  server.answer_status("/missing", 404);
  server.redirect("/to-plain", "http://127.0.0.1:1/package");
  const std::string any_signature = signer.manifest_signature("x");
  struct Case {
    const char* what;
    AvailableUpdate update;
    std::string error;
  };
  const Case cases[] = {
      {"unsigned", update("/package", ""), "the update package is not signed"},
      {"a signature that is not Base64", update("/package", "not base64!"), "the update signature is malformed"},
      {"a missing package", update("/missing", any_signature), "the update download failed (404)"},
      {"a redirect away from https", update("/to-plain", any_signature),
       "http://127.0.0.1:1/package is outside the allowed scope"},
  };
  for (const auto& c : cases) {
    auto held = fetch(c.update);
    ASSERT_FALSE(held.ok()) << c.what;
    EXPECT_EQ(held.error(), c.error) << c.what;
    EXPECT_FALSE(fs::exists(update_package_path())) << c.what;
  }
  EXPECT_EQ(server.requests("/package"), 0) << "an unsigned package is not even downloaded";
}

// The manifest is not signed: whoever answers for an update address could offer
// a genuine older package under a newer version. The signed trusted comment
// names the release, and a signature that does not name this newer one is
// refused before the package is fetched. So is one that is not a signature.
TEST_F(UpdatePackageTest, ASignatureThatDoesNotNameTheOfferedNewerReleaseIsRefusedBeforeTheDownload) {
  auto bytes = package("older");
  server.serve("/package", bytes);
  auto offered = [&](const std::string& version, const testing::SignatureForm& form) {
    AvailableUpdate u = update("/package", signer.manifest_signature(bytes, form));
    u.version = version;
    return u;
  };
  testing::MinisignSigner stranger;
  struct Case {
    const char* what;
    AvailableUpdate update;
    std::string error;
  };
  const Case cases[] = {
      {"an older release offered as a newer one", offered("1.2.10", testing::for_release("1.2.5")),
       "the update signature is for version 1.2.5, not 1.2.10"},
      {"the release running now", offered("1.2.6", testing::for_release("1.2.6")),
       "the update signature is for version 1.2.6, which is not newer than 1.2.6"},
      {"an older release under its own version", offered("1.2.5", testing::for_release("1.2.5")),
       "the update signature is for version 1.2.5, which is not newer than 1.2.6"},
      {"minisign's own comment", offered("1.2.7", testing::with_trusted_comment("timestamp:1750000000\tfile:x")),
       "the update signature names no release"},
      {"another product's name", offered("1.2.7", testing::with_trusted_comment("Halvicor 1.2.7")),
       "the update signature names no release"},
      {"more after the version", offered("1.2.7", testing::with_trusted_comment("halvicor 1.2.7 beta")),
       "the update signature names no release"},
      {"a version that is not one", offered("1.2.7", testing::with_trusted_comment("halvicor 1.2.07")),
       "the update signature names no release"},
      {"a forged version", offered("1.2.7", testing::with_written_comment("halvicor 1.2.8")),
       "the trusted comment of the update signature does not verify"},
      {"signed by another key", update("/package", stranger.manifest_signature(bytes)),
       "the update is signed with key " + key_id_text(stranger.key_id()) + ", not with the configured key " +
           key_id_text(signer.key_id())},
      {"a signature of blank lines", update("/package", encode_base64("\n\r\n\n")), "the update package is not signed"},
      {"a signature with its lines cut", update("/package", encode_base64("untrusted comment: x\n")),
       "the update signature is malformed"},
      {"an unknown algorithm", update("/package", signer.manifest_signature(bytes, testing::with_algorithm("Ex"))),
       "the update signature uses an unknown algorithm"},
  };
  for (const auto& c : cases) {
    auto held = fetch(c.update);
    ASSERT_FALSE(held.ok()) << c.what;
    EXPECT_EQ(held.error(), c.error) << c.what;
  }
  EXPECT_EQ(server.requests("/package"), 0) << "nothing is downloaded for a signature that cannot hold";
  EXPECT_FALSE(fs::exists(update_package_path()));
}

TEST_F(UpdatePackageTest, AFailedInstallerRunIsReportedWithItsCodeAndTheFileGoes) {
  auto bytes = package("failing", 3);
  server.serve("/package", bytes);
  auto held = fetch(update("/package", signer.manifest_signature(bytes)));
  ASSERT_TRUE(held.ok()) << held.error();
  auto ran = run_update_package(std::move(held.value()));
  ASSERT_FALSE(ran.ok());
  EXPECT_EQ(ran.error(), "the update installer exited with code 3");
  EXPECT_EQ(read_file(marker), "failing\n");
  EXPECT_FALSE(fs::exists(update_package_path()));
}

}  // namespace
}  // namespace halvicor::update
