/*
 * Runs probe tasks side by side under a limit and gathers what they return. The scan takes a
 * permit before it spawns a task, and the task's coroutine owns that permit until its work ends.
 * Results come back through a second channel, one message per task even after an exception, which
 * is how the scan knows when all have ended.
 */
#include "probe/route_scan.hpp"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/experimental/as_tuple.hpp>
#include <asio/experimental/concurrent_channel.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>
#include <memory>
#include <optional>
#include <source_location>

#include "app/panic.hpp"

namespace halvicor::probe {
namespace {

// A counting semaphore: a permit is one message held in a channel whose
// capacity is the limit, so taking one waits while all are out.
using Permits = asio::experimental::concurrent_channel<void(asio::error_code, bool)>;
using Finished = asio::experimental::concurrent_channel<void(asio::error_code, std::optional<ProbeResult>)>;

// Gives its permit back on destruction. Moving empties the source pointer, so a permit passed
// along is returned once, by its last owner.
class Permit {
 public:
  explicit Permit(std::shared_ptr<Permits> permits) : permits_(std::move(permits)) {}
  Permit(Permit&&) = default;
  Permit& operator=(Permit&&) = delete;
  ~Permit() {
    // Taking one message out frees a slot, which lets a waiting send in run_scan go on.
    if (permits_) permits_->try_receive([](asio::error_code, bool) {});
  }

 private:
  std::shared_ptr<Permits> permits_;
};

asio::awaitable<void> run_one(Permit permit, ProbeTask task, ProbeTarget target, std::shared_ptr<Finished> finished) {
  // Stays empty if the task throws. It is sent all the same, because run_scan waits for one
  // message per target.
  std::optional<ProbeResult> result;
  try {
    result = co_await task(std::move(target));
  } catch (...) {
    report_panic(panic_info_from(std::current_exception(), std::source_location::current()));
  }
  { Permit released = std::move(permit); }
  // The channel has room for one message per target, so this send does not find it full. The
  // permit is already back by now.
  finished->try_send(asio::error_code{}, std::move(result));
}

}  // namespace

asio::awaitable<std::vector<ProbeResult>> run_scan(std::vector<ProbeTarget> targets, ProbeTask task,
                                                   std::size_t limit) {
  auto executor = co_await asio::this_coro::executor;
  // The limit must be at least 1: a channel without capacity would leave the first send waiting
  // for a receiver that does not come.
  auto permits = std::make_shared<Permits>(executor, limit);
  auto finished = std::make_shared<Finished>(executor, std::max<std::size_t>(targets.size(), 1));

  for (auto& target : targets) {
    // With a limit of 3 and five targets, the fourth send waits here until one of the first three
    // tasks gives its permit back.
    co_await permits->async_send(asio::error_code{}, true, asio::use_awaitable);
    asio::co_spawn(executor, run_one(Permit(permits), task, std::move(target), finished), asio::detached);
  }

  std::vector<ProbeResult> results;
  // The targets were moved from one by one, but the vector keeps its size, so it still counts the
  // messages due.
  for (std::size_t i = 0; i < targets.size(); ++i) {
    auto [error, result] = co_await finished->async_receive(asio::experimental::as_tuple(asio::use_awaitable));
    if (result) results.push_back(std::move(*result));
  }
  co_return results;
}

}  // namespace halvicor::probe
