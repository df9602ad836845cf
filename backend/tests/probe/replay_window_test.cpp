/*
 * Checks a sliding window that remembers which packet counters were taken. The steps of a case
 * share one window: may_accept asks, and only after a yes does accept record the counter. A
 * counter is refused once it was taken, or once it lies kWindowBits or more behind the highest one
 * accepted.
 */
#include "probe/wireguard/replay_window.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace halvicor::probe::wireguard {
namespace {

struct Step {
  std::uint64_t counter;
  bool accepted;
};

TEST(ReplayWindow, AcceptsEachCounterOnceInsideTheWindow) {
  // With W accepted as the highest counter, 1 is W - 1 behind and still fits, while 0 is W behind
  // and is refused.
  constexpr std::uint64_t W = ReplayWindow::kWindowBits;
  struct Case {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"in order, then repeats", {{0, true}, {1, true}, {2, true}, {1, false}, {2, false}, {0, false}}},
      {"out of order inside the window", {{5, true}, {3, true}, {4, true}, {3, false}, {0, true}, {5, false}}},
      {"the oldest slot of the window still counts", {{W, true}, {1, true}, {0, false}, {1, false}}},
      {"a jump forgets the old slots but not their age", {{3, true}, {3 + W, true}, {3, false}, {W + 2, true}}},
      {"a jump of more than a window clears everything", {{1, true}, {10 * W, true}, {10 * W - 1, true}, {1, false}}},
      {"slots reused after the window moves on", {{0, true}, {W + 1, true}, {W, true}, {W, false}, {2, true}}},
  };
  for (const auto& c : cases) {
    ReplayWindow window;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const auto& step = c.steps[i];
      bool may = window.may_accept(step.counter);
      EXPECT_EQ(may, step.accepted) << c.name << ", step " << i << ", counter " << step.counter;
      if (may) window.accept(step.counter);
    }
  }
}

TEST(ReplayWindow, AskingChangesNothing) {
  ReplayWindow window;
  EXPECT_TRUE(window.may_accept(100));
  EXPECT_TRUE(window.may_accept(100));
  window.accept(7);
  EXPECT_TRUE(window.may_accept(6)) << "6 was only asked about";
}

}  // namespace
}  // namespace halvicor::probe::wireguard
