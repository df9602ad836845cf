#include "base/shared_loop.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <asio/post.hpp>
#include <asio/thread_pool.hpp>
#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace halvicor {
namespace {

// How the helper tasks are handed over, from a real pool to a poster that
// never runs them: the loop must finish and run each index once whatever
// becomes of its helpers.
struct Posting {
  const char* name;
  bool pool;
  bool run_later;
  bool refuse;
};

class SharedLoopPosting : public ::testing::TestWithParam<Posting> {};

TEST_P(SharedLoopPosting, RunsEveryIndexExactlyOnce) {
  const auto& posting = GetParam();
  asio::thread_pool pool(3);
  std::vector<std::function<void()>> held;  // tasks kept to run after the loop, or never
  PostTask post;
  if (posting.pool) {
    post = [&pool](std::function<void()> task) { asio::post(pool, std::move(task)); };
  } else if (posting.refuse) {
    post = [](std::function<void()>) { throw std::runtime_error("the pool is gone"); };
  } else {
    post = [&held](std::function<void()> task) { held.push_back(std::move(task)); };
  }

  for (std::size_t count : {0U, 1U, 2U, 500U}) {
    std::vector<std::atomic<int>> runs(count);
    shared_loop(count, 3, post, [&runs](std::size_t i) { runs[i].fetch_add(1); });
    for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(runs[i].load(), 1) << "index " << i << " of " << count;
    // A helper that starts only now finds nothing left and touches no index.
    if (posting.run_later) {
      for (auto& task : held) task();
    }
    held.clear();
  }
  pool.join();
}

INSTANTIATE_TEST_SUITE_P(
    Posters, SharedLoopPosting,
    ::testing::Values(Posting{"pool", true, false, false}, Posting{"none_ever_run", false, false, false},
                      Posting{"run_after_the_loop", false, true, false}, Posting{"refused", false, false, true}),
    [](const ::testing::TestParamInfo<Posting>& case_info) { return std::string(case_info.param.name); });

TEST(SharedLoop, WithoutAPosterAllRunsOnTheCallingThread) {
  const auto caller = std::this_thread::get_id();
  std::vector<std::thread::id> ran_on(64);
  shared_loop(ran_on.size(), 3, {}, [&](std::size_t i) { ran_on[i] = std::this_thread::get_id(); });
  EXPECT_TRUE(std::all_of(ran_on.begin(), ran_on.end(), [&](auto id) { return id == caller; }));
}

TEST(SharedLoop, AFailingIndexIsRethrownAfterTheOthersRan) {
  asio::thread_pool pool(3);
  const PostTask post = [&pool](std::function<void()> task) { asio::post(pool, std::move(task)); };
  std::atomic<int> ran{0};
  EXPECT_THROW(shared_loop(200, 3, post,
                           [&ran](std::size_t i) {
                             if (i == 7) throw std::runtime_error("index 7");
                             ran.fetch_add(1);
                           }),
               std::runtime_error);
  EXPECT_EQ(ran.load(), 199);
  pool.join();
}

}  // namespace
}  // namespace halvicor
