/*
 * Loads a library, looks up its functions and unloads it, telling failures by whether Windows gave
 * an error code.
 */
#include "platform/dynamic_library.hpp"

#include <windows.h>

namespace halvicor::platform {
namespace {

// Keeps the system's "cannot load" dialog away for one attempt on this thread.
class QuietErrorMode {
 public:
  QuietErrorMode() noexcept { ::SetThreadErrorMode(SEM_FAILCRITICALERRORS, &previous_); }
  QuietErrorMode(const QuietErrorMode&) = delete;
  QuietErrorMode& operator=(const QuietErrorMode&) = delete;
  ~QuietErrorMode() { ::SetThreadErrorMode(previous_, nullptr); }

 private:
  DWORD previous_ = 0;
};

// Tells the two cases apart only if the caller set the last error to 0 before its system call;
// otherwise an older code would count as reported.
SystemFailure last_failure() noexcept {
  return ::GetLastError() != 0 ? SystemFailure::reported : SystemFailure::unreported;
}

}  // namespace

std::variant<DynamicLibrary, SystemFailure> DynamicLibrary::open(const std::filesystem::path& path) {
  // With an absolute path, the library's own dependencies are looked for in its folder first.
  // Windows leaves this flag undefined for relative paths.
  const DWORD flags = path.is_absolute() ? LOAD_WITH_ALTERED_SEARCH_PATH : 0;
  HMODULE module = nullptr;
  {
    QuietErrorMode quiet;
    ::SetLastError(0);
    module = ::LoadLibraryExW(path.c_str(), nullptr, flags);
    // The error is read before quiet goes out of scope and makes another system call.
    if (module == nullptr) return last_failure();
  }
  return DynamicLibrary(static_cast<void*>(module));
}

void DynamicLibrary::close() noexcept {
  if (module_ != nullptr) ::FreeLibrary(static_cast<HMODULE>(module_));
  module_ = nullptr;
}

std::variant<RawFunction, SystemFailure> DynamicLibrary::symbol(const std::string& name) const {
  ::SetLastError(0);
  FARPROC address = ::GetProcAddress(static_cast<HMODULE>(module_), name.c_str());
  if (address == nullptr) return last_failure();
  return reinterpret_cast<RawFunction>(address);
}

}  // namespace halvicor::platform
