#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace halvicor::invoke {

// The driver's main thread: jobs posted from any thread run here, in order.
class MainLoop {
 public:
  void post(std::function<void()> job);
  // Runs jobs until quit() has been called and the queue is empty.
  void run();
  void quit();
  // Ends run() after the job that is running; queued jobs are dropped.
  void stop();

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool quitting_ = false;
  bool stopped_ = false;
};

}  // namespace halvicor::invoke
