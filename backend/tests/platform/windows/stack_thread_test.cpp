#include "platform/stack_thread.hpp"

#include <gtest/gtest.h>
#include <windows.h>

namespace halvicor::platform {
namespace {

TEST(WindowsStackThread, RunsTheWorkOnAThreadWithTheRequestedStack) {
  constexpr std::size_t kStack = 16 * 1024 * 1024;  // far above the 2 MiB a thread gets by default
  DWORD worker = 0;
  ULONG_PTR low = 0;
  ULONG_PTR high = 0;
  ASSERT_TRUE(run_on_thread_with_stack(kStack, [&] {
    worker = ::GetCurrentThreadId();
    ::GetCurrentThreadStackLimits(&low, &high);
  }));
  EXPECT_NE(worker, 0U);
  EXPECT_NE(worker, ::GetCurrentThreadId());
  EXPECT_GE(high - low, kStack);
}

}  // namespace
}  // namespace halvicor::platform
