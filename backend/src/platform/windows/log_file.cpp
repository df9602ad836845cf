/*
 * Appends lines to a log file that is emptied once it reaches a size limit, and writes text to
 * standard error. Each append opens the file afresh, checks what was opened, and closes it again
 * through Handle. Nothing here reports a failure: a line that cannot be written is dropped.
 */
#include "platform/log_file.hpp"

#include <windows.h>

#include <utility>

namespace halvicor::platform {
namespace {

class Handle {
 public:
  explicit Handle(HANDLE h) noexcept : h_(h) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  // The source is left invalid, so just one of the two closes the handle.
  Handle(Handle&& other) noexcept : h_(std::exchange(other.h_, INVALID_HANDLE_VALUE)) {}
  Handle& operator=(Handle&&) = delete;
  ~Handle() {
    if (valid()) ::CloseHandle(h_);
  }
  [[nodiscard]] bool valid() const noexcept { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
  [[nodiscard]] HANDLE get() const noexcept { return h_; }

 private:
  HANDLE h_;
};

// FILE_FLAG_OPEN_REPARSE_POINT opens a planted link itself instead of its target;
// the attribute check then refuses it.
Handle open_log_file(const std::filesystem::path& path, DWORD access, DWORD disposition) noexcept {
  Handle h(::CreateFileW(path.c_str(), access | FILE_READ_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, disposition,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!h.valid()) return Handle(INVALID_HANDLE_VALUE);
  BY_HANDLE_FILE_INFORMATION info{};
  // Folders and anything not on disk, such as a device or pipe, are refused too. The early return
  // closes the handle through h.
  if (!::GetFileInformationByHandle(h.get(), &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0 ||
      ::GetFileType(h.get()) != FILE_TYPE_DISK) {
    return Handle(INVALID_HANDLE_VALUE);
  }
  return h;
}

// Append-only access: the system puts every write at the end of the file as one
// step, so lines of concurrent writers never land on each other.
Handle open_for_append(const std::filesystem::path& path) noexcept {
  return open_log_file(path, FILE_APPEND_DATA, OPEN_ALWAYS);
}

// Append-only access cannot cut a file, so this opens a second handle, which the sharing flags
// allow. A new handle stands at offset 0, so setting the end there removes all contents.
void empty_file(const std::filesystem::path& path) noexcept {
  auto h = open_log_file(path, FILE_WRITE_DATA, OPEN_EXISTING);
  if (h.valid()) ::SetEndOfFile(h.get());
}

void write_all(HANDLE h, std::string_view data) noexcept {
  while (!data.empty()) {
    DWORD written = 0;
    if (!::WriteFile(h, data.data(), static_cast<DWORD>(data.size()), &written, nullptr) || written == 0) return;
    data.remove_prefix(written);
  }
}

}  // namespace

void append_line_limited(const std::filesystem::path& path, std::string_view line, std::uint64_t limit) noexcept {
  auto h = open_for_append(path);
  if (!h.valid()) return;
  LARGE_INTEGER size{};
  // The size is checked before the write, so the file can pass the limit by one line: with a limit
  // of 100, a file of 99 bytes takes a 20-byte line and grows to 119, and the next call empties it
  // first.
  if (::GetFileSizeEx(h.get(), &size) && static_cast<std::uint64_t>(size.QuadPart) >= limit) empty_file(path);
  write_all(h.get(), line);
}

// Creates the file when missing and leaves existing contents alone; the handle closes at once.
void touch_file(const std::filesystem::path& path) noexcept { (void)open_for_append(path); }

void write_stderr(std::string_view text) noexcept {
  HANDLE h = ::GetStdHandle(STD_ERROR_HANDLE);
  // A process without a console may have no standard error. The handle is borrowed, so it is not
  // closed here.
  if (h == nullptr || h == INVALID_HANDLE_VALUE) return;
  write_all(h, text);
}

}  // namespace halvicor::platform
