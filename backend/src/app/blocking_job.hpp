#pragma once

#include <fmt/format.h>

#include <optional>
#include <source_location>
#include <type_traits>
#include <utility>

#include "app/panic.hpp"
#include "app/runtime.hpp"
#include "base/result.hpp"

namespace halvicor {

// Runs `work` on the runtime's pool for blocking work and waits for it without
// holding a worker. A job that fails fatally is reported like every other panic
// and becomes the failure "blocking job failed: {message}" for the command to
// answer, rather than an unexpected failure of the command itself.
// Let `work` capture by reference what has a destructor of its own (the
// calling coroutine's frame outlives the job): GCC 12 destroys such a lambda
// twice when it is passed here as a temporary inside `co_await`.
template <class F>
asio::awaitable<Result<std::invoke_result_t<F>>> run_blocking_job(
    Runtime& runtime, F work, std::source_location where = std::source_location::current()) {
  using R = std::invoke_result_t<F>;
  std::exception_ptr failure;
  try {
    // The runtime hands values through a default-constructed slot; an optional
    // gives every result type one.
    auto value = co_await runtime.blocking([work = std::move(work)]() mutable { return std::optional<R>(work()); });
    co_return Result<R>(std::move(*value));
  } catch (...) {
    failure = std::current_exception();
  }
  auto info = panic_info_from(failure, where);
  report_panic(info);
  co_return Result<R>::failure(fmt::format("blocking job failed: {}", info.message));
}

// The outcome of a job whose work answers a Result itself: the job's failure,
// the work's failure, or the work's value.
template <class T>
Result<T> flatten(Result<Result<T>> outcome) {
  if (!outcome.ok()) return Result<T>::failure(outcome.error());
  return std::move(outcome.value());
}

}  // namespace halvicor
