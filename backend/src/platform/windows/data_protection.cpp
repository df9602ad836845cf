// Per-user data protection through the system's facility bound to the
// signed-in user.
#include "platform/data_protection.hpp"

// windows.h first: the other two need its types.
// clang-format off
#include <windows.h>
#include <dpapi.h>
#include <wincrypt.h>
// clang-format on

#include <vector>

namespace halvicor::platform {
namespace {

// Owns a buffer that the data protection calls allocate with LocalAlloc, which is why LocalFree
// releases it. It is wiped first because after unprotect_text it holds the plain text.
struct LocalBlob {
  DATA_BLOB blob{};
  LocalBlob() = default;
  LocalBlob(const LocalBlob&) = delete;
  LocalBlob& operator=(const LocalBlob&) = delete;
  ~LocalBlob() {
    if (blob.pbData != nullptr) {
      ::SecureZeroMemory(blob.pbData, blob.cbData);
      ::LocalFree(blob.pbData);
    }
  }
};

std::string to_base64(const BYTE* data, DWORD size) {
  DWORD length = 0;
  ::CryptBinaryToStringA(data, size, CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF, nullptr, &length);
  // The first call counts the terminating zero and the second does not, so the text is cut
  // afterwards: 3 bytes give a length of 5, then 4.
  std::string text(length, '\0');
  ::CryptBinaryToStringA(data, size, CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF, text.data(), &length);
  text.resize(length);
  return text;
}

// Decodes in two calls, one for the size and one for the bytes; false means the text is not valid
// base64.
bool from_base64(std::string_view text, std::vector<BYTE>& out) {
  DWORD size = 0;
  if (!::CryptStringToBinaryA(text.data(), static_cast<DWORD>(text.size()), CRYPT_STRING_BASE64, nullptr, &size,
                              nullptr, nullptr)) {
    return false;
  }
  out.resize(size);
  return ::CryptStringToBinaryA(text.data(), static_cast<DWORD>(text.size()), CRYPT_STRING_BASE64, out.data(), &size,
                                nullptr, nullptr) != 0;
}

}  // namespace

Result<std::string> protect_text(const std::filesystem::path& /*user_folder*/, std::string_view plain) {
  // The structure has no const form; the input is only read, so the cast changes nothing.
  DATA_BLOB in{static_cast<DWORD>(plain.size()), reinterpret_cast<BYTE*>(const_cast<char*>(plain.data()))};
  LocalBlob out;
  // CRYPTPROTECT_UI_FORBIDDEN makes the call fail where it would otherwise show a prompt.
  if (!::CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out.blob)) {
    return Result<std::string>::failure("data protection failed");
  }
  return std::string(kProtectedPrefix) + to_base64(out.blob.pbData, out.blob.cbData);
}

// Undoes protect_text in reverse order: prefix, base64, then decryption. Each step has its own
// failure text, so a caller can tell unprotected text from damaged text and from text that this
// user cannot open.
Result<std::string> unprotect_text(const std::filesystem::path& /*user_folder*/, std::string_view protected_text) {
  if (!protected_text.starts_with(kProtectedPrefix)) return Result<std::string>::failure("the text is not protected");
  std::vector<BYTE> sealed;
  if (!from_base64(protected_text.substr(kProtectedPrefix.size()), sealed)) {
    return Result<std::string>::failure("the protected text is damaged");
  }
  DATA_BLOB in{static_cast<DWORD>(sealed.size()), sealed.data()};
  LocalBlob out;
  if (!::CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out.blob)) {
    return Result<std::string>::failure("the protected text does not open for this user");
  }
  // Built with an explicit length, so zero bytes inside the text survive.
  return std::string(reinterpret_cast<const char*>(out.blob.pbData), out.blob.cbData);
}

}  // namespace halvicor::platform
