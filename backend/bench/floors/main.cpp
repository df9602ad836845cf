// halvicor-bench-floors: the floors the benchmark sets the core's figures
// against, computed from the core's own constants or measured the plainest
// way.
//   probe-pacing TARGETS   the least time a scan of TARGETS reachable routes
//                          can take: the echo requests' spacing, wave by wave
//                          (one JSON object)
//   process-table-lines    the same information the list gives (every
//                          process's id, name and executable path) read on
//                          one thread and answered the way the headless
//                          driver answers: one request line in, one JSON
//                          line {"reply": [...], "id": ...} out, so that
//                          both are timed alike from the other end of a pipe
//   measure-config KEYS ROUNDS
//                          a measurement configuration whose top object has
//                          KEYS keys beside its inbounds, prepared as the
//                          measure command prepares it, against the floor of
//                          a plain nlohmann::json::parse of the same text:
//                          the median of ROUNDS rounds of each (one JSON
//                          object)
#include <dirent.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "app/json_text.hpp"
#include "probe/echo_test.hpp"
#include "probe/route_scan.hpp"
#include "proxy/measure_config.hpp"

namespace {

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

// Each process's id, its executable's path where it can be read, and its
// name: the path's last part, or the kernel's short name without a path.
nlohmann::ordered_json process_table_reply() {
  std::unique_ptr<DIR, DirCloser> proc(::opendir("/proc"));
  if (!proc) std::exit(1);
  auto reply = nlohmann::ordered_json::array();
  std::array<char, 4096> target{};
  while (const dirent* entry = ::readdir(proc.get())) {
    if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
    const std::string folder = std::string("/proc/") + entry->d_name;
    nlohmann::ordered_json process = nlohmann::ordered_json::object();
    process["pid"] = std::strtoul(entry->d_name, nullptr, 10);
    const auto length = ::readlink((folder + "/exe").c_str(), target.data(), target.size());
    if (length >= 0) {
      const std::string_view path(target.data(), static_cast<std::size_t>(length));
      process["name"] = path.substr(path.rfind('/') + 1);
      process["path"] = path;
    } else {
      std::string name;
      const int file = ::open((folder + "/comm").c_str(), O_RDONLY | O_CLOEXEC);
      if (file >= 0) {
        const auto read = ::read(file, target.data(), target.size());
        if (read > 0) name.assign(target.data(), static_cast<std::size_t>(read) - 1);  // without the line break
        ::close(file);
      }
      process["name"] = std::move(name);
      process["path"] = nullptr;
    }
    reply.push_back(std::move(process));
  }
  return reply;
}

int process_table_lines() {
  std::string request;
  while (std::getline(std::cin, request)) {
    nlohmann::ordered_json line = nlohmann::ordered_json::object();
    line["reply"] = process_table_reply();
    const auto id = nlohmann::json::parse(request, nullptr, false);
    if (id.is_object() && id.contains("id")) line["id"] = id["id"];
    std::cout << halvicor::to_json_text(line) << '\n' << std::flush;
  }
  return 0;
}

// The value at the middle rank of `times`, as the benchmark's other medians are taken.
double median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[(times.size() - 1) / 2];
}

template <class Work>
double time_ms(const Work& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

int measure_config(std::size_t keys, std::size_t rounds) {
  std::string text = "{";
  for (std::size_t i = 0; i < keys; ++i) text += fmt::format(R"("k{}":{},)", i, i);
  text += R"("inbounds":[{"tag":"socks","listen":"127.0.0.1","port":0,"protocol":"socks"}]})";
  const auto prepare = [&text] {
    if (!halvicor::proxy::prepare_measure_config(text, 10808).ok()) std::exit(1);
  };
  // The parsed value is dropped inside the time, as the prepared one is.
  const auto parse = [&text, keys] {
    if (nlohmann::json::parse(text).size() != keys + 1) std::exit(1);
  };
  // Each in rounds of its own, not in turns, and nothing allocated between
  // rounds: where glibc finds the large blocks of a round depends on what
  // was freed and left standing before it, and the figures then follow the
  // allocator more than the readers. The floor goes first, on a fresh heap,
  // where its tree of small blocks reads fastest.
  const auto median_ms = [rounds](const auto& work) {
    std::vector<double> times;
    times.reserve(rounds);
    for (std::size_t round = 0; round < rounds; ++round) times.push_back(time_ms(work));
    return median(std::move(times));
  };
  const double parse_ms = median_ms(parse);
  const double prepare_ms = median_ms(prepare);
  fmt::print(R"({{"keys": {}, "bytes": {}, "rounds": {}, "prepare_ms": {}, "parse_ms": {}}})"
             "\n",
             keys, text.size(), rounds, prepare_ms, parse_ms);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view what = argc > 1 ? argv[1] : "";
  const long count = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 0;
  if (what == "probe-pacing" && count > 0) return probe_pacing(static_cast<std::size_t>(count));
  if (what == "process-table-lines") return process_table_lines();
  const long rounds = argc > 3 ? std::strtol(argv[3], nullptr, 10) : 0;
  if (what == "measure-config" && count > 0 && rounds > 0) {
    return measure_config(static_cast<std::size_t>(count), static_cast<std::size_t>(rounds));
  }
  fmt::print(stderr,
             "usage: halvicor-bench-floors probe-pacing TARGETS | process-table-lines | measure-config KEYS ROUNDS\n");
  return 2;
}
