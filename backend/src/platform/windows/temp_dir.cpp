/*
 * Returns the temporary folder Windows reports, or a fixed folder when the query fails.
 */
#include "platform/temp_dir.hpp"

#include <windows.h>

#include <array>

namespace halvicor::platform {

std::filesystem::path temp_directory() {
  std::array<wchar_t, MAX_PATH + 2> buffer{};
  DWORD length = ::GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
  // A length not below the buffer's size is the size needed, not text written, so it must not be
  // read.
  if (length == 0 || length >= buffer.size()) return std::filesystem::path(L"C:\\Windows\\Temp");
  return std::filesystem::path(std::wstring(buffer.data(), length));
}

}  // namespace halvicor::platform
