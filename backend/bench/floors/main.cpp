// halvicor-bench-floors: the floors the benchmark sets the core's figures
// against, computed from the core's own constants or measured the plainest
// way. Prints one JSON object.
//   probe-pacing TARGETS   the least time a scan of TARGETS reachable routes
//                          can take: the echo requests' spacing, wave by wave
//   process-table ROUNDS   a plain read of the process table (every process's
//                          executable path, nothing else), median of ROUNDS;
//                          and the same read that also takes the short name
//                          of each process without a visible executable, as
//                          the list needs (kernel threads, mostly)
//   process-table ROUNDS IDLE_MS
//                          also the read with names taken after IDLE_MS of
//                          sleep, as the first listing of a fresh driver is:
//                          after an idle spell the same read costs more
#include <dirent.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "probe/echo_test.hpp"
#include "probe/route_scan.hpp"

namespace {

using Clock = std::chrono::steady_clock;

int probe_pacing(std::size_t targets) {
  using namespace halvicor::probe;
  const std::size_t waves = (targets + kRunningProbesPerScan - 1) / kRunningProbesPerScan;
  const auto per_probe = (kEchoCount - 1) * kEchoSpacing;
  const auto floor = std::chrono::duration<double, std::milli>(per_probe * static_cast<long>(waves));
  fmt::print(R"({{"targets": {}, "running_at_once": {}, "echo_spacing_ms": {}, "echoes": {}, "floor_ms": {}}})"
             "\n",
             targets, kRunningProbesPerScan, kEchoSpacing.count(), kEchoCount, floor.count());
  return 0;
}

struct DirCloser {
  void operator()(DIR* dir) const noexcept { ::closedir(dir); }
};

// The process ids in /proc and, for each, readlink of its executable; with
// `names`, the kernel's short name where there is no executable to read.
std::size_t read_process_table(bool names) {
  std::unique_ptr<DIR, DirCloser> proc(::opendir("/proc"));
  if (!proc) std::exit(1);
  std::size_t processes = 0;
  std::array<char, 4096> target{};
  while (const dirent* entry = ::readdir(proc.get())) {
    if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
    const std::string folder = std::string("/proc/") + entry->d_name;
    if (::readlink((folder + "/exe").c_str(), target.data(), target.size()) < 0 && names) {
      const int file = ::open((folder + "/comm").c_str(), O_RDONLY | O_CLOEXEC);
      if (file >= 0) {
        (void)::read(file, target.data(), target.size());
        ::close(file);
      }
    }
    ++processes;
  }
  return processes;
}

double median_ms_of(int rounds, bool names, std::size_t& processes, std::chrono::milliseconds idle = {}) {
  std::vector<double> times;
  for (int round = 0; round < rounds; ++round) {
    if (idle.count() > 0) std::this_thread::sleep_for(idle);
    auto start = Clock::now();
    processes = read_process_table(names);
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

int process_table(int rounds, long idle_ms) {
  std::size_t processes = 0;
  const double paths = median_ms_of(rounds, false, processes);
  const double with_names = median_ms_of(rounds, true, processes);
  if (idle_ms <= 0) {
    fmt::print(R"({{"processes": {}, "rounds": {}, "median_ms": {:.3f}, "with_names_ms": {:.3f}}})"
               "\n",
               processes, rounds, paths, with_names);
    return 0;
  }
  // A few rounds: each one waits out the idle spell first.
  const int idle_rounds = std::min(rounds, 5);
  const double after_idle = median_ms_of(idle_rounds, true, processes, std::chrono::milliseconds(idle_ms));
  fmt::print(R"({{"processes": {}, "rounds": {}, "median_ms": {:.3f}, "with_names_ms": {:.3f}, )"
             R"("idle_ms": {}, "idle_rounds": {}, "with_names_after_idle_ms": {:.3f}}})"
             "\n",
             processes, rounds, paths, with_names, idle_ms, idle_rounds, after_idle);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view what = argc > 1 ? argv[1] : "";
  const long count = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 0;
  if (what == "probe-pacing" && count > 0) return probe_pacing(static_cast<std::size_t>(count));
  const long idle_ms = argc > 3 ? std::strtol(argv[3], nullptr, 10) : 0;
  if (what == "process-table" && count > 0) return process_table(static_cast<int>(count), idle_ms);
  fmt::print(stderr, "usage: halvicor-bench-floors probe-pacing TARGETS | process-table ROUNDS [IDLE_MS]\n");
  return 2;
}
