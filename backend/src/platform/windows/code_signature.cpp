/*
 * Runs the Windows Authenticode check on a file that is already open, without any dialog and
 * without asking for extra revocation checks, and reduces the answer to yes or no.
 */
#include "platform/code_signature.hpp"

#include <windows.h>
// softpub.h and wintrust.h need the declarations of windows.h first.
#include <softpub.h>
#include <wintrust.h>

namespace halvicor::platform {

bool code_signature_trusted(const HeldFile& file) {
  std::wstring path = file.path().wstring();
  WINTRUST_FILE_INFO file_info{};
  file_info.cbStruct = sizeof(file_info);
  file_info.pcwszFilePath = path.c_str();
  file_info.hFile = reinterpret_cast<HANDLE>(file.native());

  WINTRUST_DATA trust{};
  trust.cbStruct = sizeof(trust);
  trust.dwUIChoice = WTD_UI_NONE;
  trust.fdwRevocationChecks = WTD_REVOKE_NONE;
  trust.dwUnionChoice = WTD_CHOICE_FILE;
  trust.pFile = &file_info;
  trust.dwStateAction = WTD_STATEACTION_VERIFY;

  GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
  LONG status = ::WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &trust);
  // The verify step leaves state behind that only a second call with the close action frees; the
  // answer is kept from the first call.
  trust.dwStateAction = WTD_STATEACTION_CLOSE;
  ::WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &trust);
  return status == ERROR_SUCCESS;
}

}  // namespace halvicor::platform
