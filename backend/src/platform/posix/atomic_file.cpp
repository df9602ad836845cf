/*
 * Writes the content to a temporary file, flushes it to disk and renames it over the target, so
 * that a reader finds either the old file or the whole new one. A failed step removes the
 * temporary file and leaves the target as it was.
 */
#include "platform/atomic_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace halvicor::platform {

Result<Unit> write_file_atomically(const std::filesystem::path& path, std::string_view content) {
  // Beside the target, because a rename cannot cross file systems.
  std::string temp = path.string() + ".tmp-XXXXXX";
  int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return Result<Unit>::failure("could not create " + temp + ": " + std::strerror(errno));
  bool written = true;
  for (std::string_view rest = content; !rest.empty();) {
    auto n = ::write(fd, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      written = false;
      break;
    }
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  written = written && ::fsync(fd) == 0;
  // Kept now, since close may change errno; still empty below means the rename failed.
  std::string why = written ? "" : std::strerror(errno);
  ::close(fd);
  if (!written || ::rename(temp.c_str(), path.c_str()) != 0) {
    if (why.empty()) why = std::strerror(errno);
    ::unlink(temp.c_str());
    return Result<Unit>::failure("could not write " + path.string() + ": " + why);
  }
  // The rename itself must reach the disk too.
  int dir = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return Unit{};
}

}  // namespace halvicor::platform
