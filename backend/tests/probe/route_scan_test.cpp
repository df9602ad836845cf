// The fan-out of one scan, with tasks that end when the test lets them.
#include "probe/route_scan.hpp"

#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/experimental/concurrent_channel.hpp>
#include <asio/strand.hpp>
#include <asio/use_future.hpp>
#include <future>
#include <map>
#include <memory>
#include <mutex>

#include "app/runtime.hpp"
#include "support/log_messages.hpp"

namespace halvicor::probe {
namespace {

using namespace std::chrono_literals;
using Gate = asio::experimental::concurrent_channel<void(asio::error_code, bool)>;

// What the tasks did, and the gate each one waits at until the test opens it.
class Journal {
 public:
  Journal(asio::any_io_executor executor, const std::vector<std::string>& keys) {
    for (const auto& key : keys) gates_[key] = std::make_shared<Gate>(executor, 1);
  }

  void open(const std::string& key) { gates_.at(key)->try_send(asio::error_code{}, true); }

  std::shared_ptr<Gate> gate(const std::string& key) { return gates_.at(key); }

  void record_start(const std::string& key) {
    std::lock_guard lock(mutex_);
    started_.push_back(key);
    ended_before_start_[key] = ended_;
    most_at_once_ = std::max(most_at_once_, started_.size() - ended_.size());
  }

  void record_end(const std::string& key) {
    std::lock_guard lock(mutex_);
    ended_.push_back(key);
  }

  std::vector<std::string> started() {
    std::lock_guard lock(mutex_);
    return started_;
  }
  std::vector<std::string> ended() {
    std::lock_guard lock(mutex_);
    return ended_;
  }
  // The tasks that had ended when `key` started.
  std::vector<std::string> ended_before_start(const std::string& key) {
    std::lock_guard lock(mutex_);
    return ended_before_start_[key];
  }
  std::size_t most_at_once() {
    std::lock_guard lock(mutex_);
    return most_at_once_;
  }

 private:
  std::map<std::string, std::shared_ptr<Gate>> gates_;
  std::mutex mutex_;
  std::vector<std::string> started_, ended_;
  std::map<std::string, std::vector<std::string>> ended_before_start_;
  std::size_t most_at_once_ = 0;
};

// A task that waits at its gate, then ends; "boom" throws instead.
ProbeTask gated_task(Journal& journal) {
  return [&journal](ProbeTarget target) -> asio::awaitable<ProbeResult> {
    journal.record_start(target.key);
    co_await journal.gate(target.key)->async_receive(asio::use_awaitable);
    journal.record_end(target.key);
    if (target.key.starts_with("boom")) throw std::runtime_error("task failed");
    co_return ProbeResult{"scan",       target.key,   std::nullopt,         std::nullopt,
                          std::nullopt, std::nullopt, ProbeStatus::complete};
  };
}

// The scan runs on one strand, so a task's end and its result's delivery
// happen before the next gate's task resumes: the order of the reply is the
// order in which the test opened the gates, not a race between threads.
std::future<std::vector<ProbeResult>> start_scan(asio::any_io_executor strand, Journal& journal,
                                                 const std::vector<std::string>& keys) {
  std::vector<ProbeTarget> targets;
  for (const auto& key : keys) targets.push_back({key, ""});
  return asio::co_spawn(strand, run_scan(std::move(targets), gated_task(journal)), asio::use_future);
}

std::vector<std::string> keys_of(std::future<std::vector<ProbeResult>>& results) {
  // Only ends a test whose scan hangs.
  if (results.wait_for(60s) != std::future_status::ready) return {"the scan did not end"};
  std::vector<std::string> order;
  for (const auto& r : results.get()) order.push_back(r.key);
  return order;
}

TEST(RouteScan, AtMostThreeRunAndAWaitingTargetStartsWhenOneEnds) {
  Runtime runtime(8, 2);
  auto strand = asio::make_strand(runtime.executor());
  const std::vector<std::string> keys{"a", "b", "c", "d", "e"};
  Journal journal(strand, keys);
  auto results = start_scan(strand, journal, keys);

  auto started = [&](std::size_t n) { return testing::eventually([&] { return journal.started().size() >= n; }); };
  auto ended = [&](std::size_t n) { return testing::eventually([&] { return journal.ended().size() >= n; }); };
  ASSERT_TRUE(started(3));
  journal.open("b");
  ASSERT_TRUE(started(4));
  journal.open("d");
  ASSERT_TRUE(started(5));
  journal.open("e");
  ASSERT_TRUE(ended(3));
  journal.open("c");
  ASSERT_TRUE(ended(4));
  journal.open("a");
  auto order = keys_of(results);

  EXPECT_EQ(journal.most_at_once(), 3u);
  EXPECT_EQ(journal.started(), keys);
  for (const auto& first : {"a", "b", "c"}) EXPECT_TRUE(journal.ended_before_start(first).empty()) << first;
  // d waits for the first to end (b), e for the next (d, while a and c still run).
  EXPECT_EQ(journal.ended_before_start("d"), std::vector<std::string>{"b"});
  EXPECT_EQ(journal.ended_before_start("e"), (std::vector<std::string>{"b", "d"}));
  // The reply follows the order in which the tasks ended.
  EXPECT_EQ(order, (std::vector<std::string>{"b", "d", "e", "c", "a"}));
}

TEST(RouteScan, AFailedTaskLeavesNoEntryAndOthersGoOn) {
  Runtime runtime(4, 2);
  auto strand = asio::make_strand(runtime.executor());
  const std::vector<std::string> keys{"boom", "x"};
  Journal journal(strand, keys);
  for (const auto& key : keys) journal.open(key);
  auto results = start_scan(strand, journal, keys);
  EXPECT_EQ(keys_of(results), std::vector<std::string>{"x"});
  auto none = start_scan(strand, journal, {});
  EXPECT_TRUE(keys_of(none).empty());
}

}  // namespace
}  // namespace halvicor::probe
