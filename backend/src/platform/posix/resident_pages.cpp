#include "platform/resident_pages.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace halvicor::platform {

void release_resident_pages(const void* data, std::size_t size) noexcept {
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const auto first = (begin + page - 1) / page * page;
  const auto end = (begin + size) / page * page;
  if (end <= first) return;
  // Unwritten pages of a file mapping: dropping them loses nothing, the next
  // read maps them from the file again.
  (void)::madvise(reinterpret_cast<void*>(first), end - first, MADV_DONTNEED);  // NOLINT(performance-no-int-to-ptr)
}

}  // namespace halvicor::platform
