#include "platform/process_snapshot.hpp"

#include <dirent.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <fstream>
#include <memory>

#include "app/utf8_text.hpp"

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

std::optional<std::string> read_link(const std::string& link) {
  std::string target(4096, '\0');
  for (;;) {
    auto length = ::readlink(link.c_str(), target.data(), target.size());
    if (length < 0) return std::nullopt;
    if (static_cast<std::size_t>(length) < target.size()) {
      target.resize(static_cast<std::size_t>(length));
      return target;
    }
    target.resize(target.size() * 2);
  }
}

// The kernel's short name of the process, for those whose executable we may not see.
std::string command_name(const std::string& folder) {
  std::ifstream file(folder + "/comm");
  std::string name;
  std::getline(file, name);
  return name;
}

SnapshotProcess describe(std::uint32_t pid) {
  std::string folder = "/proc/" + std::to_string(pid);
  SnapshotProcess process{pid, {}, std::nullopt};
  if (auto target = read_link(folder + "/exe")) {
    process.path = utf8_lossy(*target);
    process.name = utf8_lossy(target->substr(target->rfind('/') + 1));
  } else {
    process.name = utf8_lossy(command_name(folder));
  }
  return process;
}

}  // namespace

Result<std::vector<SnapshotProcess>> snapshot_processes() {
  using Reply = Result<std::vector<SnapshotProcess>>;
  std::unique_ptr<DIR, DirCloser> proc(::opendir("/proc"));
  if (!proc) return Reply::failure(std::string(kSnapshotFailedText));

  std::vector<std::uint32_t> pids;
  errno = 0;
  while (const dirent* entry = ::readdir(proc.get())) {
    if (auto pid = pid_of(entry->d_name)) pids.push_back(*pid);
  }
  if (errno != 0 || pids.empty()) return Reply::failure(std::string(kSnapshotUnreadableText));

  // A process that ended since the folder was read leaves no name and is
  // skipped by the caller like any unnamed one.
  std::vector<SnapshotProcess> processes;
  processes.reserve(pids.size());
  for (auto pid : pids) processes.push_back(describe(pid));
  return processes;
}

}  // namespace halvicor::platform
