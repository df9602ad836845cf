/*
 * Reads minisign public keys from their configured Base64 form and verifies package signatures
 * against them, both good and faulty. Each verifying test first turns a key text into a key with
 * read_minisign_key, then gives verify_minisign the package, the text of a signature file and that
 * key. MinisignSigner makes fresh random keys and can spoil one part of a signature at a time, so
 * a fault reaches just the check meant for it. The last test signs with the real command-line tool
 * and needs it installed.
 */
#include "update/minisign.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "support/temp_folder.hpp"
#include "update/minisign_signer.hpp"

namespace halvicor::update {
namespace {

using testing::MinisignSigner;
using testing::SignatureForm;

constexpr std::string_view kPackage = "#!/bin/sh\necho the new release\n";

TEST(MinisignKeyTest, TheConfiguredKeyReadsAndOddFormsAreRefused) {
  // The key the program ships with: its id as minisign printed it in the comment line.
  auto shipped = read_minisign_key(
      "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgNEUzODg2N0Q1NkU0MTQ0RQpSV1JPRk9SV2ZZWTRUbmF3azhFMWZwTGhDbG"
      "pJY2YrSGFoSXdmc0xKRDZ6a0VQT1hhVmc5VTc0TAo=");
  ASSERT_TRUE(shipped.ok()) << shipped.error();
  EXPECT_EQ(key_id_text(shipped.value().key_id), "4E38867D56E4144E");

  for (std::string_view odd : {
           "",
           "not base64 at all",
           // the key line alone, without the file around it
           "UldST0ZPUldmWVk0VG5hd2s4RTFmcExoQ2xqSWNmK0hhaEl3ZnNMSkQ2emtFUE9YYVZnOVU3NEwK",
           // a file whose key line is cut short
           "dW50cnVzdGVkIGNvbW1lbnQ6IGtleQpSV1JPRk9SV2ZZWTRUbmF3azhFMWZwTGhDbGpJY2YK",
       }) {
    auto key = read_minisign_key(odd);
    ASSERT_FALSE(key.ok()) << odd;
    // Every malformed key gives this one text, unlike signatures, where the text tells the faults
    // apart.
    EXPECT_EQ(key.error(), "the update public key is malformed");
  }
}

TEST(MinisignVerifyTest, BothSignedFormsVerify) {
  MinisignSigner signer;
  auto key = read_minisign_key(signer.public_key_config());
  ASSERT_TRUE(key.ok()) << key.error();
  // One key serves both forms: the signature file names the algorithm, and with "ED" the signature
  // covers a BLAKE2b-512 hash instead of the package itself.
  for (std::string algorithm : {"ED", "Ed"}) {
    auto verified = verify_minisign(kPackage, signer.sign(kPackage, testing::with_algorithm(algorithm)), key.value());
    EXPECT_TRUE(verified.ok()) << algorithm << ": " << verified.error();
  }
}

TEST(MinisignVerifyTest, EachFaultIsRefusedWithItsOwnText) {
  MinisignSigner signer;
  // Has its own random key and key id, so its signatures can be wrong by key, by id or by both.
  MinisignSigner stranger;
  auto key = read_minisign_key(signer.public_key_config()).value();
  std::string changed(kPackage);
  // Flips the lowest bit of one byte, turning the "b" of "/bin" into "c"; the length stays the
  // same.
  changed[3] ^= 0x01;
  const std::string signed_by_us = signer.sign(kPackage);
  auto stranger_id = key_id_text(stranger.key_id());
  auto our_id = key_id_text(signer.key_id());

  struct Case {
    const char* fault;
    std::string message;
    std::string signature_file;
    std::string text;
  };
  // A stranger using our id passes the id comparison and fails on the signature, while our own
  // signature under a foreign id is refused for the id. The rows at the end edit a good file.
  // Searching back from size - 2 skips the final line feed, so substr drops the whole last line.
  // The replace puts "comment:" over the eight characters "trusted ". The erase takes four Base64
  // characters, which is three bytes, so the line still decodes but is too short.
  const Case cases[] = {
      {"unsigned", std::string(kPackage), "", "the update package is not signed"},
      {"unsigned, blank lines only", std::string(kPackage), "\n\n", "the update package is not signed"},
      {"a changed byte (pre-hashed)", changed, signed_by_us, "the update package does not match its signature"},
      {"a changed byte (plain)", changed, signer.sign(kPackage, testing::with_algorithm("Ed")),
       "the update package does not match its signature"},
      {"another key that claims our id", std::string(kPackage),
       stranger.sign(kPackage, testing::naming_key(signer.key_id())),
       "the update package does not match its signature"},
      {"another key under its own id", std::string(kPackage), stranger.sign(kPackage),
       "the update is signed with key " + stranger_id + ", not with the configured key " + our_id},
      {"our signature under another key id", std::string(kPackage),
       signer.sign(kPackage, testing::naming_key(stranger.key_id())),
       "the update is signed with key " + stranger_id + ", not with the configured key " + our_id},
      {"a trusted comment changed after signing", std::string(kPackage),
       signer.sign(kPackage,
                   testing::with_written_comment("timestamp:1750000000\tfile:halvicor-update\tversion:9.9.9")),
       "the trusted comment of the update signature does not verify"},
      {"an unknown algorithm", std::string(kPackage), signer.sign(kPackage, testing::with_algorithm("Ex")),
       "the update signature uses an unknown algorithm"},
      {"the global signature missing", std::string(kPackage),
       signed_by_us.substr(0, signed_by_us.rfind('\n', signed_by_us.size() - 2)), "the update signature is malformed"},
      {"no trusted comment line", std::string(kPackage),
       std::string(signed_by_us).replace(signed_by_us.find("\ntrusted comment: ") + 1, 8, "comment:"),
       "the update signature is malformed"},
      {"a signature line cut short", std::string(kPackage),
       std::string(signed_by_us).erase(signed_by_us.find('\n') + 1, 4), "the update signature is malformed"},
  };
  for (const auto& c : cases) {
    auto verified = verify_minisign(c.message, c.signature_file, key);
    ASSERT_FALSE(verified.ok()) << c.fault;
    EXPECT_EQ(verified.error(), c.text) << c.fault;
  }
}

// Signatures from the minisign tool itself (Debian's), both forms, with the
// key file it wrote: what a release is signed with must verify here.
TEST(MinisignVerifyTest, TheMinisignToolsSignaturesVerify) {
  ::halvicor::testing::TempFolder folder;
  auto at = [&](const char* name) { return (folder.path() / name).string(); };
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // tool reads it. Binary mode keeps the bytes equal to kPackage.
  std::ofstream(at("package"), std::ios::binary) << kPackage;
  // Output is thrown away, so the exit status is the only thing the caller learns; 0 means
  // success.
  auto run = [](const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); };
  // -W makes a key without a password. Otherwise the tool would stop to ask for one.
  ASSERT_EQ(run("minisign -G -W -p " + at("key.pub") + " -s " + at("key.sec")), 0) << "is Debian's minisign installed?";
  ASSERT_EQ(run("minisign -S -W -s " + at("key.sec") + " -m " + at("package") + " -x " + at("hashed.minisig") +
                " -t 'release 1.2.7'"),
            0);
  // -l asks for the older form, signed over the file itself rather than its hash.
  ASSERT_EQ(run("minisign -S -l -W -s " + at("key.sec") + " -m " + at("package") + " -x " + at("plain.minisig")), 0);

  // The whole key file is encoded once more, because the configuration holds Base64 of the file
  // and not just its key line.
  auto key = read_minisign_key(encode_base64(::halvicor::testing::read_file(at("key.pub"))));
  ASSERT_TRUE(key.ok()) << key.error();
  for (const char* form : {"hashed.minisig", "plain.minisig"}) {
    auto signature = ::halvicor::testing::read_file(at(form));
    EXPECT_TRUE(verify_minisign(kPackage, signature, key.value()).ok()) << form;
    // One added blank must break the match, which shows that the success above depends on the
    // content.
    EXPECT_FALSE(verify_minisign(std::string(kPackage) + " ", signature, key.value()).ok()) << form;
  }
}

}  // namespace
}  // namespace halvicor::update
