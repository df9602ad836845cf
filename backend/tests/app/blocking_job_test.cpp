/*
 * Checks run_blocking_job from a plain thread: run_on wraps the call in a coroutine on the runtime
 * and waits for its result.
 */
#include "app/blocking_job.hpp"

#include <gtest/gtest.h>

#include <asio/use_future.hpp>

namespace halvicor {
namespace {

template <class F>
auto run_on(Runtime& runtime, F job) {
  using Reply = Result<std::invoke_result_t<F>>;
  // The optional makes the coroutine's result default-constructible, which asio's co_spawn needs
  // to complete when an exception escapes.
  auto task = [&runtime, job]() -> asio::awaitable<std::optional<Reply>> {
    co_return co_await run_blocking_job(runtime, job);
  };
  // Blocks the test thread, so the runtime must make progress on threads of its own.
  return *asio::co_spawn(runtime.executor(), task, asio::use_future).get();
}

TEST(BlockingJob, GivesTheJobsValueOffTheWorkers) {
  Runtime runtime{1, 1};
  std::thread::id worker;
  // Posted ahead of the coroutine, so the worker's id is recorded before it is compared.
  asio::post(runtime.executor(), [&] { worker = std::this_thread::get_id(); });
  auto result = run_on(runtime, [] { return std::this_thread::get_id(); });
  ASSERT_TRUE(result.ok());
  EXPECT_NE(result.value(), worker);
}

TEST(BlockingJob, AFailedJobIsReportedAndBecomesAFailureText) {
  Runtime runtime{1, 1};
  std::vector<PanicInfo> reported;
  // The hook refers to the local vector, so it is taken off again before the test ends.
  set_panic_hook([&](const PanicInfo& info) { reported.push_back(info); });
  auto result = run_on(runtime, []() -> int { throw std::runtime_error("disk on fire"); });
  (void)take_panic_hook();
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "blocking job failed: disk on fire");
  ASSERT_EQ(reported.size(), 1U);
  EXPECT_EQ(reported[0].message, "disk on fire");
}

}  // namespace
}  // namespace halvicor
