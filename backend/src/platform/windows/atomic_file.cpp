/*
 * Writes the content to a .tmp neighbour, flushes it to disk and renames it over the target, so
 * the target name changes only once the content is written in full.
 */
#include "platform/atomic_file.hpp"

#include <windows.h>

namespace halvicor::platform {

Result<Unit> write_file_atomically(const std::filesystem::path& path, std::string_view content) {
  auto temp = path;
  temp += L".tmp";
  HANDLE file = ::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr);
  if (file == INVALID_HANDLE_VALUE) return Result<Unit>::failure("could not create " + temp.string());
  DWORD written = 0;
  // A count short of content.size() fails as well, so a partial file is never renamed.
  bool ok = ::WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr) &&
            written == content.size() && ::FlushFileBuffers(file);
  ::CloseHandle(file);
  // The rename needs the handle closed, since it was opened with no sharing.
  if (!ok || !::MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    ::DeleteFileW(temp.c_str());
    return Result<Unit>::failure("could not write " + path.string());
  }
  return Unit{};
}

}  // namespace halvicor::platform
