/*
 * Turns a Windows error code into one line of text that ends with the code, with a generic wording
 * when the system has no message.
 */
#include "platform/system_error_text.hpp"

#include <fmt/format.h>
#include <windows.h>

#include "platform/windows/wide.hpp"

namespace halvicor::platform {

std::string system_error_text(std::uint32_t code) {
  wchar_t* buffer = nullptr;
  // With ALLOCATE_BUFFER the function stores a pointer it allocated, hence the cast of the
  // pointer's address and the LocalFree below. IGNORE_INSERTS leaves placeholders such as %1
  // unexpanded, since no arguments are given.
  DWORD length =
      ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring message = length == 0 ? std::wstring() : std::wstring(buffer, length);
  if (buffer != nullptr) ::LocalFree(buffer);
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' ')) {
    message.pop_back();
  }
  if (message.empty()) return fmt::format("error {} (os error {})", code, code);
  return fmt::format("{} (os error {})", narrow(message), code);
}

std::string last_system_error_text() { return system_error_text(::GetLastError()); }

}  // namespace halvicor::platform
