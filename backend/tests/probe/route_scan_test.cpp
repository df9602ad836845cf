// The fan-out of one scan, with tasks whose running time the test chooses.
#include "probe/route_scan.hpp"

#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_future.hpp>
#include <atomic>
#include <map>
#include <mutex>

#include "app/runtime.hpp"

namespace halvicor::probe {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

struct Journal {
  std::mutex mutex;
  std::vector<std::string> started;
  std::map<std::string, Clock::time_point> start_times, end_times;
  std::atomic<int> running{0};
  std::atomic<int> most_at_once{0};
};

// A task that runs for the milliseconds written in its key ("a:300"), or throws for "boom".
ProbeTask timed_task(Journal& journal) {
  return [&journal](ProbeTarget target) -> asio::awaitable<ProbeResult> {
    {
      std::lock_guard lock(journal.mutex);
      journal.started.push_back(target.key);
      journal.start_times[target.key] = Clock::now();
    }
    int now = ++journal.running;
    int seen = journal.most_at_once.load();
    while (now > seen && !journal.most_at_once.compare_exchange_weak(seen, now)) {
    }
    auto ms = std::stoi(target.key.substr(target.key.find(':') + 1));
    asio::steady_timer timer(co_await asio::this_coro::executor, std::chrono::milliseconds(ms));
    co_await timer.async_wait(asio::use_awaitable);
    --journal.running;
    {
      std::lock_guard lock(journal.mutex);
      journal.end_times[target.key] = Clock::now();
    }
    if (target.key.starts_with("boom")) throw std::runtime_error("task failed");
    co_return ProbeResult{"scan",       target.key,   std::nullopt,         std::nullopt,
                          std::nullopt, std::nullopt, ProbeStatus::complete};
  };
}

std::vector<std::string> scan(Runtime& runtime, Journal& journal, std::vector<std::string> keys) {
  std::vector<ProbeTarget> targets;
  for (auto& key : keys) targets.push_back({key, ""});
  auto results =
      asio::co_spawn(runtime.executor(), run_scan(std::move(targets), timed_task(journal)), asio::use_future).get();
  std::vector<std::string> order;
  for (const auto& r : results) order.push_back(r.key);
  return order;
}

TEST(RouteScan, AtMostThreeRunAndAWaitingTargetStartsWhenOneEnds) {
  Runtime runtime(8, 2);
  Journal journal;
  auto order = scan(runtime, journal, {"a:600", "b:100", "c:400", "d:100", "e:30"});

  EXPECT_EQ(journal.most_at_once.load(), 3);
  EXPECT_EQ(journal.started, (std::vector<std::string>{"a:600", "b:100", "c:400", "d:100", "e:30"}));
  // d waits for the first to end (b, after 100 ms), e for the next (d at 200 ms, before c at 400 ms).
  EXPECT_GE(journal.start_times["d:100"], journal.end_times["b:100"]);
  EXPECT_LT(journal.start_times["d:100"], journal.end_times["c:400"]);
  EXPECT_GE(journal.start_times["e:30"], journal.end_times["d:100"]);
  // The reply follows the order in which the tasks ended.
  EXPECT_EQ(order, (std::vector<std::string>{"b:100", "d:100", "e:30", "c:400", "a:600"}));
}

TEST(RouteScan, AFailedTaskLeavesNoEntryAndOthersGoOn) {
  Runtime runtime(4, 2);
  Journal journal;
  EXPECT_EQ(scan(runtime, journal, {"boom:10", "x:30"}), std::vector<std::string>{"x:30"});
  EXPECT_TRUE(scan(runtime, journal, {}).empty());
}

}  // namespace
}  // namespace halvicor::probe
