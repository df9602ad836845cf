/*
 * Takes TMPDIR when it is set and not empty, otherwise /tmp.
 */
#include "platform/temp_dir.hpp"

#include <cstdlib>

namespace halvicor::platform {

std::filesystem::path temp_directory() {
  if (const char* dir = std::getenv("TMPDIR"); dir != nullptr && *dir != '\0') return dir;
  return "/tmp";
}

}  // namespace halvicor::platform
