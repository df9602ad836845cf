#pragma once

#include <cstddef>
#include <functional>

namespace halvicor::platform {

// Runs `work` on a new thread with a stack of `stack_bytes` and waits for it.
// Returns false, without running anything, when such a thread cannot be made.
bool run_on_thread_with_stack(std::size_t stack_bytes, const std::function<void()>& work);

}  // namespace halvicor::platform
