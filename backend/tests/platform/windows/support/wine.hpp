#pragma once

#include <optional>
#include <string>

namespace halvicor::testing {

// Wine's version (ntdll's wine_get_version export) when the tests run under
// Wine; none on Windows.
std::optional<std::string> wine_version();

inline bool under_wine() { return wine_version().has_value(); }

// What a test expects: the Windows behaviour, or Wine's known different answer
// when running under Wine. Pinning Wine's answer makes a Wine upgrade that
// changes it fail the test, so the expectation gets revisited.
template <class T>
T windows_or_wine(T on_windows, T on_wine) {
  return under_wine() ? on_wine : on_windows;
}

}  // namespace halvicor::testing
