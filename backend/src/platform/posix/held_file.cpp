#include "platform/held_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

#include "platform/system_error_text.hpp"

namespace halvicor::platform {
namespace {

Result<HeldFile> last_error() { return Result<HeldFile>::failure(last_system_error_text()); }

// Closes the writer and removes the half-made file, reporting `error`.
Result<HeldFile> abandon(int writer, const std::filesystem::path& path, int error) {
  ::close(writer);
  ::unlink(path.c_str());
  return Result<HeldFile>::failure(system_error_text(static_cast<std::uint32_t>(error)));
}

bool write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    auto written = ::write(fd, data.data(), data.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

std::string descriptor_path(pid_t pid, std::intptr_t fd) {
  return "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd);
}

}  // namespace

Result<HeldFile> HeldFile::create_new(const std::filesystem::path& path, std::string_view contents) {
  // unlink removes a link itself, never what it points at; O_EXCL and
  // O_NOFOLLOW then refuse anything planted at the name in between.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return last_error();
  int writer = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
  if (writer < 0) return last_error();
  if (!write_all(writer, contents)) return abandon(writer, path, errno);
  // The system will not start a program while a descriptor may still write to
  // it, so the file is held through a read-only descriptor of the same file.
  int reader = ::open(descriptor_path(::getpid(), writer).c_str(), O_RDONLY | O_CLOEXEC);
  if (reader < 0) return abandon(writer, path, errno);
  ::close(writer);
  HeldFile file;
  file.path_ = path;
  file.native_ = reader;
  return file;
}

std::filesystem::path HeldFile::held_path() const { return descriptor_path(::getpid(), native_); }

Result<std::string> HeldFile::read_all() const {
  std::string contents;
  char buffer[64 * 1024];
  for (;;) {
    auto got = ::pread(static_cast<int>(native_), buffer, sizeof buffer, static_cast<off_t>(contents.size()));
    if (got < 0) {
      if (errno == EINTR) continue;
      return Result<std::string>::failure(last_system_error_text());
    }
    if (got == 0) return contents;
    contents.append(buffer, static_cast<std::size_t>(got));
  }
}

void HeldFile::remove() noexcept {
  if (native_ == kNone) return;
  struct stat held {};
  struct stat named {};
  if (::fstat(static_cast<int>(native_), &held) == 0 && ::lstat(path_.c_str(), &named) == 0 &&
      held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
    ::unlink(path_.c_str());
  }
  close();
}

void HeldFile::close() noexcept {
  if (native_ != kNone) ::close(static_cast<int>(std::exchange(native_, kNone)));
}

}  // namespace halvicor::platform
