#pragma once

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>
#include <asio/co_spawn.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/thread_pool.hpp>
#include <asio/use_awaitable.hpp>
#include <optional>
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
  // An exception thrown by `work` is rethrown in the caller.
  template <class F>
  asio::awaitable<std::invoke_result_t<F>> blocking(F work) {
    using R = std::invoke_result_t<F>;
    if constexpr (std::is_void_v<R>) {
      co_await asio::co_spawn(
          blocking_executor(),
          [work = std::move(work)]() mutable -> asio::awaitable<void> {
            work();
            co_return;
          },
          asio::use_awaitable);
    } else {
      // The spawn machinery needs a default-constructible result; results such
      // as Result<T> are not, so they travel inside an optional.
      auto result = co_await asio::co_spawn(
          blocking_executor(),
          [work = std::move(work)]() mutable -> asio::awaitable<std::optional<R>> {
            co_return std::optional<R>(work());
          },
          asio::use_awaitable);
      co_return std::move(*result);
    }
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
