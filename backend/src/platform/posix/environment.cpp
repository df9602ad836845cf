/*
 * Reads the variable with getenv and refuses text that is not UTF-8; the name is copied to get a
 * terminating null.
 */
#include "platform/environment.hpp"

#include <cstdlib>
#include <string>

#include "base/utf8_text.hpp"

namespace halvicor::platform {

std::optional<std::filesystem::path> environment_path(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr || !is_valid_utf8(value)) return std::nullopt;
  return std::filesystem::path(value);
}

}  // namespace halvicor::platform
