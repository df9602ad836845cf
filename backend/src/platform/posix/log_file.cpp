#include "platform/log_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace halvicor::platform {
namespace {

class Fd {
 public:
  explicit Fd(int fd) noexcept : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  [[nodiscard]] int get() const noexcept { return fd_; }

 private:
  int fd_;
};

// O_NOFOLLOW refuses a link planted at the path; O_NONBLOCK keeps a planted FIFO
// from hanging the caller, and the regular-file check then refuses it.
Fd open_regular_for_append(const std::filesystem::path& path) noexcept {
  Fd fd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644));
  if (fd.get() < 0) return Fd(-1);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return Fd(-1);
  return fd;
}

void write_all(int fd, std::string_view data) noexcept {
  while (!data.empty()) {
    auto written = ::write(fd, data.data(), data.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return;
    }
    data.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace

void append_line_limited(const std::filesystem::path& path, std::string_view line, std::uint64_t limit) noexcept {
  auto fd = open_regular_for_append(path);
  if (fd.get() < 0) return;
  struct stat st {};
  if (::fstat(fd.get(), &st) == 0 && static_cast<std::uint64_t>(st.st_size) >= limit) {
    // With O_APPEND every write still lands at the (new) end.
    (void)::ftruncate(fd.get(), 0);
  }
  write_all(fd.get(), line);
}

void touch_file(const std::filesystem::path& path) noexcept { (void)open_regular_for_append(path); }

void write_stderr(std::string_view text) noexcept { write_all(STDERR_FILENO, text); }

}  // namespace halvicor::platform
