#include <atomic>
#include <mutex>

#include "app/app_handle.hpp"

namespace halvicor {
namespace {

// The owner is kept for the life of the process; readers only see the pointer,
// published once.
std::shared_ptr<AppHandle>& owner() {
  static std::shared_ptr<AppHandle> handle;
  return handle;
}

std::atomic<AppHandle*> published{nullptr};
std::once_flag set_once;

}  // namespace

void set_global_app_handle(std::shared_ptr<AppHandle> handle) noexcept {
  std::call_once(set_once, [&] {
    owner() = std::move(handle);
    published.store(owner().get(), std::memory_order_release);
  });
}

AppHandle* global_app_handle() noexcept { return published.load(std::memory_order_acquire); }

}  // namespace halvicor
