#include "platform/resident_pages.hpp"

#include <windows.h>

#include <cstdint>

namespace halvicor::platform {

void release_resident_pages(const void* data, std::size_t size) noexcept {
  SYSTEM_INFO system{};
  ::GetSystemInfo(&system);
  const auto page = static_cast<std::uintptr_t>(system.dwPageSize);
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const auto first = (begin + page - 1) / page * page;
  const auto end = (begin + size) / page * page;
  if (end <= first) return;
  // Unlocking pages that were never locked takes them out of the working set
  // (and reports ERROR_NOT_LOCKED, which is the expected outcome here).
  (void)::VirtualUnlock(reinterpret_cast<void*>(first), end - first);  // NOLINT(performance-no-int-to-ptr)
}

}  // namespace halvicor::platform
