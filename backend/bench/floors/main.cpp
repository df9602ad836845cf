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
#include <dirent.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "app/json_text.hpp"
#include "probe/echo_test.hpp"
#include "probe/route_scan.hpp"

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

}  // namespace

int main(int argc, char** argv) {
  const std::string_view what = argc > 1 ? argv[1] : "";
  const long count = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 0;
  if (what == "probe-pacing" && count > 0) return probe_pacing(static_cast<std::size_t>(count));
  if (what == "process-table-lines") return process_table_lines();
  fmt::print(stderr, "usage: halvicor-bench-floors probe-pacing TARGETS | process-table-lines\n");
  return 2;
}
