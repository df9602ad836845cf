/*
 * Runs tasks on worker threads that share one io_context, with a separate thread pool for blocking
 * work.
 */
#include "app/runtime.hpp"

#include <source_location>

#include "app/panic.hpp"

namespace halvicor {

unsigned Runtime::default_worker_count() noexcept {
  auto n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : n;
}

Runtime::Runtime(unsigned workers, unsigned blocking_threads)
    : keep_alive_(asio::make_work_guard(io_)), blocking_(blocking_threads == 0 ? 1 : blocking_threads) {
  workers_.reserve(workers);
  for (unsigned i = 0; i < workers; ++i) {
    workers_.emplace_back([this] {
      for (;;) {
        try {
          // Returns normally once the context is stopped; after an exception it may be entered
          // again without a restart.
          io_.run();
          return;
        } catch (...) {
          // A handler escaped its task boundary: report it and keep the worker.
          report_panic(panic_info_from(std::current_exception(), std::source_location::current()));
        }
      }
    });
  }
}

Runtime::~Runtime() { shutdown(); }

// Handlers still queued are not drained. Must not be called from a worker, which cannot join
// itself.
void Runtime::shutdown() {
  keep_alive_.reset();
  io_.stop();
  for (auto& worker : workers_) {
    if (worker.joinable()) worker.join();
  }
  workers_.clear();
  blocking_.stop();
  blocking_.join();
}

}  // namespace halvicor
