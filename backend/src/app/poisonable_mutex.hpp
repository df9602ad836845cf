#pragma once

#include <exception>
#include <mutex>
#include <source_location>
#include <utility>

#include "app/panic.hpp"

namespace halvicor {

// A mutex around one value that counts as damaged once a holder fails (an
// exception leaves the holder's scope) while holding it. Locking a damaged
// value is itself a fatal failure: nothing tries to repair the record.
template <class T>
class PoisonableMutex {
 public:
  class Guard {
   public:
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    Guard(Guard&&) = delete;
    Guard& operator=(Guard&&) = delete;
    ~Guard() {
      if (std::uncaught_exceptions() > exceptions_at_entry_) owner_.poisoned_ = true;
    }

    T& operator*() noexcept { return owner_.value_; }
    T* operator->() noexcept { return &owner_.value_; }

   private:
    friend class PoisonableMutex;
    Guard(PoisonableMutex& owner, std::unique_lock<std::mutex> held) : owner_(owner), lock_(std::move(held)) {}

    PoisonableMutex& owner_;
    std::unique_lock<std::mutex> lock_;
    int exceptions_at_entry_ = std::uncaught_exceptions();
  };

  PoisonableMutex() = default;
  explicit PoisonableMutex(T initial) : value_(std::move(initial)) {}

  [[nodiscard]] Guard lock(std::source_location where = std::source_location::current()) {
    std::unique_lock<std::mutex> held(mutex_);
    if (poisoned_) {
      held.unlock();
      panic("the shared state is damaged: a holder failed while holding its lock", where);
    }
    return Guard(*this, std::move(held));
  }

  [[nodiscard]] bool poisoned() const {
    std::lock_guard lock(mutex_);
    return poisoned_;
  }

 private:
  mutable std::mutex mutex_;
  bool poisoned_ = false;
  T value_{};
};

}  // namespace halvicor
