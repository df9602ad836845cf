/*
 * Detects Wine by looking for the wine_get_version export in the already loaded ntdll, and returns
 * the text it gives.
 */
#include "support/wine.hpp"

#include <windows.h>

namespace halvicor::testing {

std::optional<std::string> wine_version() {
  HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  if (ntdll == nullptr) return std::nullopt;
  using VersionFunction = const char* (*)();
  auto get_version =
      reinterpret_cast<VersionFunction>(reinterpret_cast<void*>(::GetProcAddress(ntdll, "wine_get_version")));
  if (get_version == nullptr) return std::nullopt;
  return std::string(get_version());
}

}  // namespace halvicor::testing
