/*
 * Runs a callable on a new thread with a given stack reservation and blocks until it ends; false
 * means no thread was created and the work did not run.
 */
#include "platform/stack_thread.hpp"

#include <windows.h>

namespace halvicor::platform {
namespace {

DWORD WINAPI trampoline(LPVOID arg) {
  (*static_cast<const std::function<void()>*>(arg))();
  return 0;
}

}  // namespace

bool run_on_thread_with_stack(std::size_t stack_bytes, const std::function<void()>& work) {
  // The thread gets just the address of `work`, which stays valid because this function waits for
  // it.
  HANDLE thread = ::CreateThread(nullptr, stack_bytes, trampoline, const_cast<std::function<void()>*>(&work),
                                 STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (thread == nullptr) return false;
  ::WaitForSingleObject(thread, INFINITE);
  ::CloseHandle(thread);
  return true;
}

}  // namespace halvicor::platform
