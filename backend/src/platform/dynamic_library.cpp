// Ownership of the module handle; opening, looking up and freeing are the system's (posix/, windows/).
#include "platform/dynamic_library.hpp"

#include <utility>

namespace halvicor::platform {

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept : module_(std::exchange(other.module_, nullptr)) {}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept {
  if (this != &other) {
    close();
    module_ = std::exchange(other.module_, nullptr);
  }
  return *this;
}

DynamicLibrary::~DynamicLibrary() { close(); }

}  // namespace halvicor::platform
