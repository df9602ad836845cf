#pragma once

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>
#include <asio/co_spawn.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/thread_pool.hpp>
#include <asio/use_awaitable.hpp>
#include <thread>
#include <type_traits>
#include <vector>

namespace halvicor {

// The asynchronous runtime: one worker per logical processor for tasks, and a
// separate pool for blocking work so that a slow system call never holds a worker.
class Runtime {
 public:
  explicit Runtime(unsigned workers = default_worker_count(), unsigned blocking_threads = 16);
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;
  ~Runtime();

  [[nodiscard]] asio::any_io_executor executor() { return io_.get_executor(); }
  [[nodiscard]] asio::any_io_executor blocking_executor() { return blocking_.get_executor(); }

  // Runs `work` on the blocking pool and resumes the caller on its own executor.
  template <class F>
  asio::awaitable<std::invoke_result_t<F>> blocking(F work) {
    using R = std::invoke_result_t<F>;
    co_return co_await asio::co_spawn(
        blocking_executor(), [work = std::move(work)]() mutable -> asio::awaitable<R> { co_return work(); },
        asio::use_awaitable);
  }

  // Stops accepting work and joins every thread. Idempotent.
  void shutdown();

  static unsigned default_worker_count() noexcept;

 private:
  asio::io_context io_;
  asio::executor_work_guard<asio::io_context::executor_type> keep_alive_;
  asio::thread_pool blocking_;
  std::vector<std::thread> workers_;
};

}  // namespace halvicor
