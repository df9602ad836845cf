#pragma once

#include <cstdlib>
#include <filesystem>

#include "platform/process_info.hpp"

namespace halvicor::testing {

// Where the build puts its programs: HALVICOR_BIN_DIR under ctest, else the
// folder of the test program itself.
inline std::filesystem::path bin_dir() {
  if (const char* dir = std::getenv("HALVICOR_BIN_DIR"); dir != nullptr && *dir != '\0') return dir;
  return platform::current_executable_path().parent_path();
}

inline std::filesystem::path standin_xray() { return bin_dir() / "xray"; }

}  // namespace halvicor::testing
