/*
 * Compares a process list taken on one thread with one taken with a pool's help, and checks the
 * two-step way in which list_running_processes gives the ids and query_process fills in the rest.
 * Sleepers with a known name and path, and the test process itself, are the entries that must be
 * found.
 */
#include "platform/process_snapshot.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <asio/post.hpp>
#include <asio/thread_pool.hpp>
#include <filesystem>

#include "support/private_sleepers.hpp"
#include "support/temp_folder.hpp"

namespace halvicor::platform {
namespace {

// The pointer leads into `processes`, so it holds only while that vector lives unchanged; it is
// null when no entry has the id.
const SnapshotProcess* find(const std::vector<SnapshotProcess>& processes, std::uint32_t pid) {
  auto found = std::find_if(processes.begin(), processes.end(), [&](const auto& p) { return p.pid == pid; });
  return found == processes.end() ? nullptr : &*found;
}

TEST(ProcessSnapshot, SharedWithAPoolItListsWhatOneThreadLists) {
  testing::TempFolder folder;
  // Enough of them that the list spans several of the slices its queries are shared out in.
  testing::PrivateSleepers sleepers(folder.path(), "snapshot-sleeper", 100);
  asio::thread_pool pool(3);
  // Holds the pool by reference, so the pool must outlive it. asio::post does not run the task
  // within the call, which leaves the work to the pool's own threads.
  const PostTask helpers = [&pool](std::function<void()> task) { asio::post(pool, std::move(task)); };

  auto alone = snapshot_processes();
  auto shared = snapshot_processes(helpers);
  ASSERT_TRUE(alone.ok()) << alone.error();
  ASSERT_TRUE(shared.ok()) << shared.error();

  for (const auto* processes : {&alone.value(), &shared.value()}) {
    for (auto pid : sleepers.pids()) {
      const auto* sleeper = find(*processes, static_cast<std::uint32_t>(pid));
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
  // Processes may start or end between the snapshots, so only ids in both count. Following the
  // order of `shared` while collecting pointers into `alone` makes the pointers ascend only if
  // both lists agree: with 5, 9 in one and 9, 5 in the other, the second pointer is the lower one.
  for (const auto& process : shared.value()) {
    if (const auto* same = find(alone.value(), process.pid)) in_both.push_back(same);
  }
  EXPECT_TRUE(std::is_sorted(in_both.begin(), in_both.end()));
  // An empty list also counts as sorted, so this makes sure that at least as many entries as there
  // are sleepers were compared.
  EXPECT_GE(in_both.size(), sleepers.pids().size());
  pool.join();
}

TEST(ProcessSnapshot, TheListCarriesIdsAndAQueryFillsInPathAndName) {
  auto listed = list_running_processes();
  ASSERT_TRUE(listed.ok()) << listed.error();
  const auto* self = find(listed.value(), static_cast<std::uint32_t>(::getpid()));
  ASSERT_NE(self, nullptr);
  EXPECT_FALSE(self->path.has_value());
  // A copy, because find gives a pointer to const and the query fills in its argument in place.
  auto queried = *self;
  query_process(queried);
  EXPECT_EQ(queried.path, std::filesystem::read_symlink("/proc/self/exe").string());
  EXPECT_EQ(queried.name, std::filesystem::path(*queried.path).filename().string());
}

}  // namespace
}  // namespace halvicor::platform
