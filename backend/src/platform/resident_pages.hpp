#pragma once

#include <cstddef>

namespace halvicor::platform {

// Lets the system take back the memory pages that lie wholly inside
// [data, data + size) of data the program only reads from its own files (its
// embedded resources, say) and no longer needs: they stop counting towards the
// program's memory, and are read again from the file if they are ever touched.
// Pages the range shares with data on either side are kept.
void release_resident_pages(const void* data, std::size_t size) noexcept;

}  // namespace halvicor::platform
