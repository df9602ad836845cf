#include "platform/process_snapshot.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <asio/post.hpp>
#include <asio/thread_pool.hpp>
#include <filesystem>

#include "support/temp_folder.hpp"

namespace halvicor::platform {
namespace {

// Sleeping copies of sleep under one private name, enough of them that the
// process list spans several of the slices its queries are shared out in.
class Sleepers {
 public:
  Sleepers(const std::filesystem::path& folder, int count) : path_(folder / "snapshot-sleeper") {
    std::filesystem::copy_file("/bin/sleep", path_);
    std::string program = path_.string();
    std::string seconds = "60";
    char* argv[] = {program.data(), seconds.data(), nullptr};
    for (int i = 0; i < count; ++i) {
      pid_t pid = 0;
      EXPECT_EQ(::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, nullptr), 0);
      pids_.push_back(static_cast<std::uint32_t>(pid));
    }
  }
  Sleepers(const Sleepers&) = delete;
  Sleepers& operator=(const Sleepers&) = delete;
  ~Sleepers() {
    for (auto pid : pids_) ::kill(static_cast<pid_t>(pid), SIGKILL);
    for (auto pid : pids_) ::waitpid(static_cast<pid_t>(pid), nullptr, 0);
  }
  [[nodiscard]] const std::vector<std::uint32_t>& pids() const { return pids_; }
  [[nodiscard]] std::string path() const { return path_.string(); }

 private:
  std::filesystem::path path_;
  std::vector<std::uint32_t> pids_;
};

const SnapshotProcess* find(const std::vector<SnapshotProcess>& processes, std::uint32_t pid) {
  auto found = std::find_if(processes.begin(), processes.end(), [&](const auto& p) { return p.pid == pid; });
  return found == processes.end() ? nullptr : &*found;
}

TEST(ProcessSnapshot, SharedWithAPoolItListsWhatOneThreadLists) {
  testing::TempFolder folder;
  Sleepers sleepers(folder.path(), 100);
  asio::thread_pool pool(3);
  const PostTask helpers = [&pool](std::function<void()> task) { asio::post(pool, std::move(task)); };

  auto alone = snapshot_processes();
  auto shared = snapshot_processes(helpers);
  ASSERT_TRUE(alone.ok()) << alone.error();
  ASSERT_TRUE(shared.ok()) << shared.error();

  for (const auto* processes : {&alone.value(), &shared.value()}) {
    for (auto pid : sleepers.pids()) {
      const auto* sleeper = find(*processes, pid);
      ASSERT_NE(sleeper, nullptr) << pid;
      EXPECT_EQ(sleeper->name, "snapshot-sleeper");
      EXPECT_EQ(sleeper->path, sleepers.path());
    }
    const auto* self = find(*processes, static_cast<std::uint32_t>(::getpid()));
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(self->path, std::filesystem::read_symlink("/proc/self/exe").string());
  }
  // Every process that both saw is in the system's order in both. (Others'
  // names may change in between: a kernel worker's says what it works on.)
  std::vector<const SnapshotProcess*> in_both;
  for (const auto& process : shared.value()) {
    if (const auto* same = find(alone.value(), process.pid)) in_both.push_back(same);
  }
  EXPECT_TRUE(std::is_sorted(in_both.begin(), in_both.end()));
  EXPECT_GE(in_both.size(), sleepers.pids().size());
  pool.join();
}

TEST(ProcessSnapshot, TheListCarriesIdsAndAQueryFillsInPathAndName) {
  auto listed = list_running_processes();
  ASSERT_TRUE(listed.ok()) << listed.error();
  const auto* self = find(listed.value(), static_cast<std::uint32_t>(::getpid()));
  ASSERT_NE(self, nullptr);
  EXPECT_FALSE(self->path.has_value());
  auto queried = *self;
  query_process(queried);
  EXPECT_EQ(queried.path, std::filesystem::read_symlink("/proc/self/exe").string());
  EXPECT_EQ(queried.name, std::filesystem::path(*queried.path).filename().string());
}

}  // namespace
}  // namespace halvicor::platform
