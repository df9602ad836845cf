/*
 * Exercises protect_text and unprotect_text on temporary folders, each of which stands for one
 * user because the key file lies in it. A text opens only with the folder it was protected with,
 * and the other cases must fail with an error that says why. The last test loosens the permissions
 * of the key file that an earlier protect_text left in the folder.
 */
#include "platform/data_protection.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/temp_folder.hpp"

namespace halvicor::platform {
namespace {

TEST(DataProtection, RoundTripsAndMarksProtectedTexts) {
  testing::TempFolder folder;
  auto sealed = protect_text(folder.path(), "refresh-token-value");
  ASSERT_TRUE(sealed.ok()) << sealed.error();
  EXPECT_TRUE(sealed.value().starts_with(kProtectedPrefix));
  EXPECT_EQ(sealed.value().find("refresh-token-value"), std::string::npos);
  auto opened = unprotect_text(folder.path(), sealed.value());
  ASSERT_TRUE(opened.ok()) << opened.error();
  EXPECT_EQ(opened.value(), "refresh-token-value");

  // Two protections of one text differ (fresh nonce each time).
  EXPECT_NE(protect_text(folder.path(), "same").value(), protect_text(folder.path(), "same").value());

  // The mask drops the file type bits, so that 0600 is compared with the permissions alone: the
  // owner reads and writes, group and others get nothing.
  struct stat st {};
  ASSERT_EQ(::stat((folder.path() / ".data-protection-key").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600U);
}

TEST(DataProtection, RefusesPlainTamperedAndForeignTexts) {
  testing::TempFolder folder;
  // Nothing is ever protected with this folder, so its key cannot be the one that made `sealed`.
  testing::TempFolder other_user;
  auto sealed = protect_text(folder.path(), "secret").value();
  auto tampered = sealed;
  // A character well inside the Base64 text: any letter there still decodes.
  auto inside = kProtectedPrefix.size() + 20;
  // Picks B when the character is already A, so the text changes whatever stood there.
  tampered[inside] = tampered[inside] == 'A' ? 'B' : 'A';

  struct Case {
    const char* name;
    std::filesystem::path key_folder;
    std::string text;
    const char* error;
  };
  // A missing prefix, a text that does not decode and one that does not open have separate errors.
  // Tampering and a wrong key share the last one.
  const Case cases[] = {
      {"plain text", folder.path(), "secret", "the text is not protected"},
      {"tampered", folder.path(), tampered, "the protected text does not open for this user"},
      {"another key", other_user.path(), sealed, "the protected text does not open for this user"},
      {"not base64", folder.path(), std::string(kProtectedPrefix) + "%%%", "the protected text is damaged"},
  };
  for (const auto& c : cases) {
    auto result = unprotect_text(c.key_folder, c.text);
    ASSERT_FALSE(result.ok()) << c.name;
    EXPECT_EQ(result.error(), c.error) << c.name;
  }
}

TEST(DataProtection, AKeyFileOthersCanReadIsNotTrusted) {
  testing::TempFolder folder;
  ASSERT_TRUE(protect_text(folder.path(), "x").ok());
  // Adding keeps the other bits, so 0600 becomes 0604 and reading by others is the only change.
  std::filesystem::permissions(folder.path() / ".data-protection-key", std::filesystem::perms::others_read,
                               std::filesystem::perm_options::add);
  // The key file exists by now, so this call has to refuse the one it finds, even though the first
  // call with the same text succeeded.
  auto result = protect_text(folder.path(), "x");
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "the data protection key file is not private to this user");
}

}  // namespace
}  // namespace halvicor::platform
