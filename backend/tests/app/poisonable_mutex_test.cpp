/*
 * Checks a mutex that owns the value it guards and remembers when a holder fails. lock() gives a
 * guard that reaches the value; if an exception destroys that guard, each later lock() throws
 * PanicError.
 */
#include "app/poisonable_mutex.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace halvicor {
namespace {

TEST(PoisonableMutex, SerialisesHolders) {
  PoisonableMutex<int> counter;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 1000; ++i) {
        // The guard lives until the end of the loop body and so covers the whole increment. Eight
        // threads adding 1000 each must give exactly 8000.
        auto value = counter.lock();
        ++*value;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(*counter.lock(), 8000);
  EXPECT_FALSE(counter.poisoned());
}

TEST(PoisonableMutex, AHolderThatFailsDamagesTheRecordForGood) {
  PoisonableMutex<int> state;
  try {
    auto held = state.lock();
    *held = 1;
    throw std::runtime_error("failed while holding");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(state.poisoned());
  // Asked twice, to show that a refused lock does not clear the damage.
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_THROW((void)state.lock(), PanicError);
  }
}

TEST(PoisonableMutex, AFailureAfterUnlockingDoesNotDamage) {
  PoisonableMutex<int> state;
  try {
    { auto held = state.lock(); }
    // The guard is already gone when this is thrown, so the value cannot have been left half
    // changed.
    throw std::runtime_error("outside");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(state.poisoned());
  EXPECT_NO_THROW((void)state.lock());
}

}  // namespace
}  // namespace halvicor
