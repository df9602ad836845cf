#include "platform/dynamic_library.hpp"

#include <dlfcn.h>

namespace halvicor::platform {

std::variant<DynamicLibrary, SystemFailure> DynamicLibrary::open(const std::filesystem::path& path) {
  // Bound at once, as the Windows loader does, so that a missing dependency fails the load.
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) return ::dlerror() != nullptr ? SystemFailure::reported : SystemFailure::unreported;
  return DynamicLibrary(module);
}

void DynamicLibrary::close() noexcept {
  if (module_ != nullptr) ::dlclose(module_);
  module_ = nullptr;
}

std::variant<RawFunction, SystemFailure> DynamicLibrary::symbol(const std::string& name) const {
  (void)::dlerror();
  void* address = ::dlsym(module_, name.c_str());
  if (address == nullptr) return ::dlerror() != nullptr ? SystemFailure::reported : SystemFailure::unreported;
  return reinterpret_cast<RawFunction>(address);
}

}  // namespace halvicor::platform
