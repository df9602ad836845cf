/*
 * Seals sample texts with protect_text, opens them again with unprotect_text, and then hands
 * unprotect_text a list of inputs that it must refuse, with a given error text for each. Two
 * Base64 helpers built on the Windows crypto API take the sealed blob out of its prefixed text and
 * wrap altered blobs again, so the tests can damage the sealed bytes themselves and not just the
 * text around them.
 */
#include "platform/data_protection.hpp"

#include <gtest/gtest.h>
// windows.h first: wincrypt.h needs its types.
// clang-format off
#include <windows.h>
#include <wincrypt.h>
// clang-format on

#include <vector>

namespace halvicor::platform {
namespace {

// The folder is where a system without its own facility keeps a key; Windows ignores it.
const std::filesystem::path kUnusedFolder = L"C:\\nowhere";

std::string base64(const std::vector<BYTE>& bytes) {
  // The function is asked twice: with no destination it reports a length that counts the closing
  // NUL, and when it writes it reports the length without it. Three bytes give 5 and then 4, so
  // the final resize drops the NUL.
  DWORD length = 0;
  ::CryptBinaryToStringA(bytes.data(), static_cast<DWORD>(bytes.size()), CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF,
                         nullptr, &length);
  std::string text(length, '\0');
  ::CryptBinaryToStringA(bytes.data(), static_cast<DWORD>(bytes.size()), CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF,
                         text.data(), &length);
  text.resize(length);
  return text;
}

std::vector<BYTE> unbase64(std::string_view text) {
  DWORD size = 0;
  ::CryptStringToBinaryA(text.data(), static_cast<DWORD>(text.size()), CRYPT_STRING_BASE64, nullptr, &size, nullptr,
                         nullptr);
  std::vector<BYTE> bytes(size);
  ::CryptStringToBinaryA(text.data(), static_cast<DWORD>(text.size()), CRYPT_STRING_BASE64, bytes.data(), &size,
                         nullptr, nullptr);
  return bytes;
}

TEST(WindowsDataProtection, TextsComeBackWholeAndAreNotReadableOnDisk) {
  const std::string texts[] = {
      "",
      "eyJhbGciOiJIUzI1NiJ9.access-token",
      std::string("with\0nul", 8),
      "\xD9\x81\xD8\xA7\xDB\x8C\xD9\x84 \xF0\x9F\x98\x80",
      std::string(100'000, 'x'),
  };
  for (const auto& text : texts) {
    auto sealed = protect_text(kUnusedFolder, text);
    ASSERT_TRUE(sealed.ok()) << sealed.error();
    EXPECT_TRUE(sealed.value().starts_with(kProtectedPrefix));
    // An empty text has to be skipped: searching for it succeeds at position 0 of whatever blob
    // there is, and the check would fail.
    if (text.size() >= 8) {
      auto blob = unbase64(std::string_view(sealed.value()).substr(kProtectedPrefix.size()));
      EXPECT_EQ(std::string(blob.begin(), blob.end()).find(text.substr(0, 8)), std::string::npos);
    }
    auto opened = unprotect_text(kUnusedFolder, sealed.value());
    ASSERT_TRUE(opened.ok()) << opened.error();
    EXPECT_EQ(opened.value(), text);
  }
}

TEST(WindowsDataProtection, TextsThatDoNotOpenAreRefused) {
  auto sealed = protect_text(kUnusedFolder, "session token");
  ASSERT_TRUE(sealed.ok());
  auto blob = unbase64(std::string_view(sealed.value()).substr(kProtectedPrefix.size()));
  ASSERT_GT(blob.size(), 40U);
  auto changed = blob;
  // The assertion above, more than 40 bytes, keeps this index inside the blob. XOR with 1 flips
  // one bit, so the byte is sure to differ.
  changed[changed.size() - 20] ^= 0x01;
  auto truncated = blob;
  truncated.resize(blob.size() / 2);
  // Sealed with an extra secret, as another program of the same user may do.
  DATA_BLOB plain{5, reinterpret_cast<BYTE*>(const_cast<char*>("other"))};
  DATA_BLOB entropy{4, reinterpret_cast<BYTE*>(const_cast<char*>("salt"))};
  DATA_BLOB foreign{};
  ASSERT_TRUE(::CryptProtectData(&plain, nullptr, &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &foreign));
  // CryptProtectData allocates its output and leaves freeing it to the caller, so the bytes are
  // copied before LocalFree.
  std::vector<BYTE> with_entropy(foreign.pbData, foreign.pbData + foreign.cbData);
  ::LocalFree(foreign.pbData);

  const std::string prefix(kProtectedPrefix);
  struct Case {
    const char* what;
    std::string text;
    const char* error;
  };
  // The expected errors tell three stages apart: a wrong prefix, a body that does not decode, and
  // a body that decodes but that the system will not open.
  const Case cases[] = {
      {"plain text", "session token", "the text is not protected"},
      {"prefix without its version", "protected:" + base64(blob), "the text is not protected"},
      {"not Base64", prefix + "%%%%", "the protected text is damaged"},
      {"one bit changed", prefix + base64(changed), "the protected text does not open for this user"},
      {"cut short", prefix + base64(truncated), "the protected text does not open for this user"},
      {"sealed with a secret of another program", prefix + base64(with_entropy),
       "the protected text does not open for this user"},
  };
  for (const auto& c : cases) {
    auto opened = unprotect_text(kUnusedFolder, c.text);
    ASSERT_FALSE(opened.ok()) << c.what;
    EXPECT_EQ(opened.error(), c.error) << c.what;
  }
}

}  // namespace
}  // namespace halvicor::platform
