// The system's requests to end reach the program's handler, on a thread of the
// watch's own, and have their default effect again once the watch is gone.
#include "platform/exit_requests.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

namespace halvicor::platform {
namespace {

// The requests the handler saw, in order.
class Requests {
 public:
  ExitRequestWatch::Handler handler() {
    return [this](const ExitRequest& request) {
      std::lock_guard lock(mutex_);
      seen_.push_back({request, std::this_thread::get_id()});
      arrived_.notify_all();
    };
  }

  struct Seen {
    ExitRequest request;
    std::thread::id thread;
  };

  // The next request; a limit only ends a hang.
  std::optional<Seen> next() {
    std::unique_lock lock(mutex_);
    if (!arrived_.wait_for(lock, std::chrono::seconds(30), [this] { return !seen_.empty(); })) return std::nullopt;
    auto first = seen_.front();
    seen_.pop_front();
    return first;
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<Seen> seen_;
};

void (*disposition_of(int number))(int) {
  struct sigaction current {};
  ::sigaction(number, nullptr, &current);
  return current.sa_handler;
}

TEST(ExitRequestWatch, EachWatchedSignalIsOneRequestOffTheSignalledThread) {
  struct Case {
    int number;
    const char* name;
    int exit_code;
  };
  const Case cases[] = {{SIGTERM, "SIGTERM", 143}, {SIGINT, "SIGINT", 130}, {SIGHUP, "SIGHUP", 129}};
  Requests requests;
  auto watch = ExitRequestWatch::start(requests.handler());
  ASSERT_TRUE(watch.ok()) << watch.error();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(std::raise(c.number), 0);
    auto seen = requests.next();
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->request.name, c.name);
    EXPECT_EQ(seen->request.exit_code, c.exit_code);
    EXPECT_NE(seen->thread, std::this_thread::get_id());
  }
  // A request while the program is already ending is one more request, not a
  // lost or a fatal one.
  ASSERT_EQ(std::raise(SIGTERM), 0);
  ASSERT_EQ(std::raise(SIGTERM), 0);
  for (int i = 0; i < 2; ++i) {
    auto seen = requests.next();
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->request.name, "SIGTERM");
  }
}

TEST(ExitRequestWatch, TheDispositionsBeforeComeBackWhenTheWatchEnds) {
  for (int number : {SIGTERM, SIGINT, SIGHUP}) ASSERT_EQ(disposition_of(number), SIG_DFL);
  {
    Requests requests;
    auto watch = ExitRequestWatch::start(requests.handler());
    ASSERT_TRUE(watch.ok()) << watch.error();
    for (int number : {SIGTERM, SIGINT, SIGHUP}) EXPECT_NE(disposition_of(number), SIG_DFL);
  }
  for (int number : {SIGTERM, SIGINT, SIGHUP}) EXPECT_EQ(disposition_of(number), SIG_DFL);
}

// nohup, or a background job of a shell script: the starter asked for the
// signal to be ignored, and it is.
TEST(ExitRequestWatch, ASignalIgnoredAtTheStartStaysIgnored) {
  ASSERT_NE(std::signal(SIGHUP, SIG_IGN), SIG_ERR);
  {
    Requests requests;
    auto watch = ExitRequestWatch::start(requests.handler());
    ASSERT_TRUE(watch.ok()) << watch.error();
    EXPECT_EQ(disposition_of(SIGHUP), SIG_IGN);
    ASSERT_EQ(std::raise(SIGHUP), 0);
    ASSERT_EQ(std::raise(SIGTERM), 0);
    auto seen = requests.next();
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->request.name, "SIGTERM");
  }
  EXPECT_EQ(disposition_of(SIGHUP), SIG_IGN);
  std::signal(SIGHUP, SIG_DFL);
}

}  // namespace
}  // namespace halvicor::platform
