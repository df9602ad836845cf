/*
 * Hands jobs from a mutex-guarded queue to the thread inside run(); posting and both ways of
 * ending change state under the lock, then wake that thread.
 */
#include "main_loop.hpp"

namespace halvicor::invoke {

void MainLoop::post(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void MainLoop::quit() {
  {
    std::lock_guard lock(mutex_);
    quitting_ = true;
  }
  wake_.notify_one();
}

void MainLoop::stop() {
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  wake_.notify_one();
}

void MainLoop::run() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stopped_ || quitting_ || !jobs_.empty(); });
      // After quit() the queued jobs still run; a stop wins over them.
      if (stopped_ || jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    // Runs unlocked, so a job may itself post or quit.
    job();
  }
}

}  // namespace halvicor::invoke
