#include "platform/environment.hpp"

#include <windows.h>

#include <string>

#include "platform/windows/wide.hpp"

namespace halvicor::platform {
namespace {

bool is_valid_utf16(std::wstring_view text) noexcept {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto unit = text[i];
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return false;
      ++i;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::optional<std::filesystem::path> environment_path(std::string_view name) {
  const std::wstring wide_name = widen(name);
  ::SetLastError(0);
  DWORD needed = ::GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
  if (needed == 0) {
    // An empty value is set all the same.
    if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    return std::filesystem::path();
  }
  // An empty value needs one unit, for its terminating zero, and then reads as 0 units.
  std::wstring value(needed, L'\0');
  ::SetLastError(0);
  DWORD written = ::GetEnvironmentVariableW(wide_name.c_str(), value.data(), needed);
  if (written >= needed || (written == 0 && ::GetLastError() != 0)) return std::nullopt;
  value.resize(written);
  if (!is_valid_utf16(value)) return std::nullopt;
  return std::filesystem::path(value);
}

}  // namespace halvicor::platform
