#pragma once

#include <exception>
#include <source_location>
#include <thread>
#include <utility>

#include "app/panic.hpp"

namespace halvicor {

// A thread whose body may fail: the failure is reported like every other panic
// (log line, then the previous hook) and ends only this thread.
template <class F>
std::thread start_guarded_thread(F body, std::source_location where = std::source_location::current()) {
  return std::thread([body = std::move(body), where]() mutable {
    try {
      body();
    } catch (...) {
      report_panic(panic_info_from(std::current_exception(), where));
    }
  });
}

}  // namespace halvicor
