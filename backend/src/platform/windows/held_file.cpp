#include "platform/held_file.hpp"

#include <windows.h>

#include <algorithm>
#include <utility>

#include "platform/system_error_text.hpp"

namespace halvicor::platform {
namespace {

Result<HeldFile> last_error() { return Result<HeldFile>::failure(last_system_error_text()); }

HANDLE handle_of(std::intptr_t native) { return reinterpret_cast<HANDLE>(native); }

bool write_all(HANDLE file, std::string_view data) {
  while (!data.empty()) {
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size(), 1U << 30));
    DWORD written = 0;
    if (!::WriteFile(file, data.data(), chunk, &written, nullptr) || written == 0) return false;
    data.remove_prefix(written);
  }
  return true;
}

struct FileIdentity {
  DWORD volume = 0;
  DWORD index_high = 0;
  DWORD index_low = 0;
  bool reparse_point = false;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

bool identify(HANDLE file, FileIdentity& identity) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(file, &info)) return false;
  identity = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow,
              (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0};
  return true;
}

}  // namespace

Result<HeldFile> HeldFile::create_new(const std::filesystem::path& path, std::string_view contents) {
  // DeleteFileW removes a link itself, never its target; CREATE_NEW then
  // refuses anything planted at the name in between.
  if (!::DeleteFileW(path.c_str())) {
    DWORD error = ::GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
      return Result<HeldFile>::failure(system_error_text(error));
    }
  }
  HANDLE writer = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (writer == INVALID_HANDLE_VALUE) return last_error();
  FileIdentity written{};
  bool ok = write_all(writer, contents) && identify(writer, written);
  DWORD error = ok ? ERROR_SUCCESS : ::GetLastError();
  ::CloseHandle(writer);
  if (!ok) {
    ::DeleteFileW(path.c_str());
    return Result<HeldFile>::failure(system_error_text(error));
  }

  // A program cannot be started from a file that someone holds open for
  // writing, so the file is opened again to read; sharing only reading keeps
  // everyone else from writing, renaming or deleting it while it is held.
  HANDLE reader = ::CreateFileW(path.c_str(), GENERIC_READ | DELETE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (reader == INVALID_HANDLE_VALUE) return last_error();
  HeldFile file;
  file.path_ = path;
  file.native_ = reinterpret_cast<std::intptr_t>(reader);
  FileIdentity reopened{};
  if (!identify(reader, reopened)) return last_error();
  if (reopened != written) return Result<HeldFile>::failure("the file was replaced while it was being written");
  return file;
}

std::filesystem::path HeldFile::held_path() const { return path_; }

Result<std::string> HeldFile::read_all() const {
  std::string contents;
  char buffer[64 * 1024];
  for (;;) {
    // Reading at an explicit offset leaves the handle's own position alone.
    OVERLAPPED at{};
    auto offset = static_cast<std::uint64_t>(contents.size());
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    if (!::ReadFile(handle_of(native_), buffer, sizeof buffer, &got, &at)) {
      if (::GetLastError() == ERROR_HANDLE_EOF) return contents;
      return Result<std::string>::failure(last_system_error_text());
    }
    if (got == 0) return contents;
    contents.append(buffer, got);
  }
}

void HeldFile::remove() noexcept {
  if (native_ == kNone) return;
  // Deleting through the handle removes exactly the held file.
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  ::SetFileInformationByHandle(handle_of(native_), FileDispositionInfo, &disposition, sizeof(disposition));
  close();
}

void HeldFile::close() noexcept {
  if (native_ != kNone) ::CloseHandle(handle_of(std::exchange(native_, kNone)));
}

}  // namespace halvicor::platform
