/*
 * Checks when a signed installer image counts as trusted. Two separate signing authorities are set
 * up, and one image is signed by each of them, changed, or left unsigned. Each case then names the
 * trusted roots through an environment variable, writes its bytes to a held file and asks for the
 * verdict on that file.
 */
#include "platform/code_signature.hpp"

#include <gtest/gtest.h>

#include "support/scoped_env.hpp"
#include "support/signed_installer.hpp"
#include "support/temp_folder.hpp"

namespace halvicor::platform {
namespace {

TEST(CodeSignature, OnlyAnIntactSignatureFromATrustedRootPasses) {
  testing::TempFolder folder;
  testing::CodeSigningPki pki(folder.path());
  auto other_folder = folder.path() / "other";
  std::filesystem::create_directory(other_folder);
  // A second authority with a folder of its own, so that its files stay apart from those of the
  // first.
  testing::CodeSigningPki stranger(other_folder);

  auto image = testing::script_installer_image("exit 0");
  auto signed_image = testing::sign_image(pki, image, folder.path());
  struct Case {
    const char* what;
    std::string bytes;
    std::optional<std::string> roots;
    bool trusted;
  };
  // The first row is the one that passes. The signed rows after it change one thing each: the
  // bytes, the signer or the trusted roots.
  const Case cases[] = {
      {"signed, its root trusted", signed_image, pki.ca_file.string(), true},
      {"unsigned", image, pki.ca_file.string(), false},
      {"changed after signing", testing::tamper(signed_image), pki.ca_file.string(), false},
      {"signed under a root not trusted", testing::sign_image(stranger, image, other_folder), pki.ca_file.string(),
       false},
      {"signed, but only the system's roots trusted", signed_image, std::nullopt, false},
      {"not an image at all", "just text", pki.ca_file.string(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Set before the check and in force for one turn of the loop, so that no case sees the roots
    // of another.
    testing::ScopedEnv roots("HALVICOR_CODE_SIGNING_ROOTS", c.roots);
    auto file = HeldFile::create_new(folder.path() / "setup.exe", c.bytes);
    ASSERT_TRUE(file.ok()) << file.error();
    EXPECT_EQ(code_signature_trusted(file.value()), c.trusted);
    file.value().remove();
  }
}

}  // namespace
}  // namespace halvicor::platform
