// Starts sleeping processes from many copies of one executable, then times the
// process list: the snapshot alone, a listing that draws and encodes every icon
// (cold cache) and listings that find them all cached (warm). The system has no
// icons to give on Linux, so a source that draws a picture per path stands in
// for it, and the PNG and Base64 work is real. The processes are queried as
// the command queries them, shared with a pool's threads, and also alone on
// one thread for comparison.
#include <fmt/format.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <asio/post.hpp>
#include <asio/thread_pool.hpp>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/process_snapshot.hpp"
#include "procs/enumerate_processes.hpp"

namespace {

using namespace halvicor;
using Clock = std::chrono::steady_clock;

constexpr int kCopies = 150;
constexpr int kProcessesPerCopy = 2;
constexpr int kWarmRounds = 10;
constexpr int kPoolThreads = 4;

class PictureSource final : public platform::IconSource {
 public:
  std::optional<platform::IconPixels> draw_file_icon(const std::string& path) override {
    auto seed = static_cast<std::uint8_t>(std::hash<std::string>{}(path));
    platform::IconPixels pixels{};
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
      auto pixel = i / 4;
      pixels[i] = static_cast<std::uint8_t>(seed + pixel % 32 * 8);
      pixels[i + 1] = static_cast<std::uint8_t>(pixel / 32 * 8);
      pixels[i + 2] = seed;
      pixels[i + 3] = (pixel % 32 + pixel / 32) % 7 == 0 ? 0 : 255;
    }
    return pixels;
  }
};

// The sleeping children and their executables, ended and removed on every way out.
class Sleepers {
 public:
  Sleepers() {
    std::string pattern = (std::filesystem::temp_directory_path() / "halvicor-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    folder_ = pattern;
    for (int copy = 0; copy < kCopies; ++copy) {
      auto program = folder_ / fmt::format("bench-app-{:03}", copy);
      std::filesystem::copy_file("/bin/sleep", program);
      for (int i = 0; i < kProcessesPerCopy; ++i) start(program);
    }
  }
  Sleepers(const Sleepers&) = delete;
  Sleepers& operator=(const Sleepers&) = delete;
  ~Sleepers() {
    for (auto pid : pids_) ::kill(pid, SIGKILL);
    for (auto pid : pids_) ::waitpid(pid, nullptr, 0);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  [[nodiscard]] std::size_t count() const { return pids_.size(); }

 private:
  void start(const std::filesystem::path& program) {
    std::string path = program.string();
    std::string seconds = "600";
    char* argv[] = {path.data(), seconds.data(), nullptr};
    pid_t pid = 0;
    if (::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, nullptr) != 0) {
      throw std::runtime_error("could not start " + path);
    }
    pids_.push_back(pid);
  }

  std::filesystem::path folder_;
  std::vector<pid_t> pids_;
};

double milliseconds_of(const std::function<void()>& work) {
  auto start = Clock::now();
  work();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main() {
  Sleepers sleepers;
  asio::thread_pool pool(kPoolThreads);
  const PostTask helpers = [&pool](std::function<void()> task) { asio::post(pool, std::move(task)); };
  std::size_t processes = 0;
  std::vector<double> alone;
  std::vector<double> shared;
  for (int round = 0; round < kWarmRounds; ++round) {
    alone.push_back(milliseconds_of([&] { processes = platform::snapshot_processes().value().size(); }));
    shared.push_back(milliseconds_of([&] { processes = platform::snapshot_processes(helpers).value().size(); }));
  }

  PictureSource source;
  procs::IconCache cache(source);
  std::size_t entries = 0;
  std::size_t icons = 0;
  auto list = [&] {
    auto listed = procs::enumerate_processes([&] { return platform::snapshot_processes(helpers); }, cache);
    entries = listed.value().size();
    icons = static_cast<std::size_t>(
        std::count_if(listed.value().begin(), listed.value().end(), [](const auto& e) { return e.icon.has_value(); }));
  };
  double cold_ms = milliseconds_of(list);
  std::vector<double> warm;
  for (int round = 0; round < kWarmRounds; ++round) warm.push_back(milliseconds_of(list));

  fmt::print("processes started by the benchmark: {}\n", sleepers.count());
  fmt::print("processes in the snapshot:          {}\n", processes);
  fmt::print("entries listed / with an icon:      {} / {}\n", entries, icons);
  fmt::print("snapshot, one thread:               {:8.2f} ms (median of {})\n", median(alone), kWarmRounds);
  fmt::print("snapshot, shared with the pool:     {:8.2f} ms (median of {})\n", median(shared), kWarmRounds);
  fmt::print("list_processes, cold icon cache:    {:8.2f} ms\n", cold_ms);
  fmt::print("list_processes, warm icon cache:    {:8.2f} ms (median of {})\n", median(warm), kWarmRounds);
  return 0;
}
