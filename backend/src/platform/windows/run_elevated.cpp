/*
 * Starts a program through the shell's "runas" verb, blocks until it exits and returns its exit
 * code, with -1 when it could not be started or its code not read.
 */
#include "platform/run_elevated.hpp"

#include <objbase.h>
#include <shellapi.h>
#include <windows.h>

#include "platform/windows/wide.hpp"

namespace halvicor::platform {

std::int32_t run_elevated(const std::filesystem::path& program, const std::vector<std::string>& arguments, bool show) {
  std::wstring file = program.wstring();
  std::wstring parameters = widen(elevated_parameter_text(arguments));
  (void)::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);

  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof(info);
  // NOCLOSEPROCESS asks for the process handle that the wait needs; NOASYNC makes the call finish
  // its work before returning, as this thread may run no message loop.
  info.fMask = SEE_MASK_NOASYNC | SEE_MASK_NOCLOSEPROCESS;
  info.hwnd = nullptr;
  info.lpVerb = L"runas";
  info.lpFile = file.c_str();
  info.lpParameters = parameters.c_str();
  info.lpDirectory = nullptr;
  info.nShow = show ? SW_SHOWNORMAL : SW_HIDE;
  if (!::ShellExecuteExW(&info) || info.hProcess == nullptr) return -1;

  ::WaitForSingleObject(info.hProcess, INFINITE);
  DWORD exit_code = 0;
  bool read = ::GetExitCodeProcess(info.hProcess, &exit_code) != 0;
  ::CloseHandle(info.hProcess);
  return read ? static_cast<std::int32_t>(exit_code) : -1;
}

}  // namespace halvicor::platform
