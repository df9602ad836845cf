#include "platform/process_snapshot.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <memory>

#include "base/utf8_text.hpp"
#include "platform/posix/unique_fd.hpp"

namespace halvicor::platform {
namespace {

struct DirCloser {
  void operator()(DIR* dir) const noexcept { ::closedir(dir); }
};

std::optional<std::uint32_t> pid_of(std::string_view entry_name) {
  std::uint32_t pid = 0;
  auto [end, error] = std::from_chars(entry_name.data(), entry_name.data() + entry_name.size(), pid);
  if (error != std::errc() || end != entry_name.data() + entry_name.size()) return std::nullopt;
  return pid;
}

// Every file below is named relative to the open /proc folder, so each
// process costs the kernel one short lookup per file and no more: the list is
// taken often and holds hundreds of processes. The name "<pid>/<file>" is made
// in place, without a string of its own.
class ProcFileName {
 public:
  ProcFileName(std::uint32_t pid, std::string_view file) {
    char* end = std::to_chars(text_.data(), text_.data() + kPidDigits, pid).ptr;
    *end++ = '/';
    end = std::copy(file.begin(), file.end(), end);
    *end = '\0';
  }
  [[nodiscard]] const char* c_str() const { return text_.data(); }

 private:
  static constexpr std::size_t kPidDigits = 10;  // the largest 32-bit number
  std::array<char, kPidDigits + 8> text_{};      // "/", "comm" or "exe" and the end
};

std::optional<std::string> read_link_at(int proc, const ProcFileName& link) {
  // Not cleared: readlink says how much it wrote, and clearing 4 KiB per process is a cost of its own.
  std::array<char, 4096> target;  // NOLINT(cppcoreguidelines-pro-type-member-init)
  auto length = ::readlinkat(proc, link.c_str(), target.data(), target.size());
  if (length < 0) return std::nullopt;
  if (static_cast<std::size_t>(length) < target.size())
    return std::string(target.data(), static_cast<std::size_t>(length));
  // Longer than any usual path: grow until it fits.
  std::string longer(target.size() * 2, '\0');
  for (;;) {
    length = ::readlinkat(proc, link.c_str(), longer.data(), longer.size());
    if (length < 0) return std::nullopt;
    if (static_cast<std::size_t>(length) < longer.size()) {
      longer.resize(static_cast<std::size_t>(length));
      return longer;
    }
    longer.resize(longer.size() * 2);
  }
}

// The kernel's short name of the process (at most 15 bytes and a line break),
// for those whose executable we may not see.
std::string command_name(int proc, std::uint32_t pid) {
  const UniqueFd file(::openat(proc, ProcFileName(pid, "comm").c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) return {};
  std::array<char, 64> name{};
  const auto length = ::read(file.get(), name.data(), name.size());
  if (length <= 0) return {};
  std::string_view text(name.data(), static_cast<std::size_t>(length));
  return std::string(text.substr(0, text.find('\n')));
}

// /proc, open for the program's lifetime: every query names its files relative
// to it, from whichever thread.
int proc_folder() {
  static const UniqueFd folder(::open("/proc", O_PATH | O_DIRECTORY | O_CLOEXEC));
  return folder.get();
}

}  // namespace

Result<std::vector<SnapshotProcess>> list_running_processes() {
  using Reply = Result<std::vector<SnapshotProcess>>;
  std::unique_ptr<DIR, DirCloser> proc(::opendir("/proc"));
  if (!proc) return Reply::failure(std::string(kSnapshotFailedText));

  std::vector<SnapshotProcess> processes;
  errno = 0;
  while (const dirent* entry = ::readdir(proc.get())) {
    if (auto pid = pid_of(entry->d_name)) processes.push_back({*pid, {}, std::nullopt});
  }
  if (errno != 0 || processes.empty()) return Reply::failure(std::string(kSnapshotUnreadableText));
  return processes;
}

// A process that ended since the folder was read leaves no name and is
// skipped by the caller like any unnamed one.
void query_process(SnapshotProcess& process) {
  const int proc = proc_folder();
  if (auto target = read_link_at(proc, ProcFileName(process.pid, "exe"))) {
    process.path = to_valid_utf8(std::move(*target));
    process.name = process.path->substr(process.path->rfind('/') + 1);
  } else {
    process.name = to_valid_utf8(command_name(proc, process.pid));
  }
}

}  // namespace halvicor::platform
