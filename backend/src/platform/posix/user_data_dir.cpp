/*
 * Picks a base folder from XDG_DATA_HOME, HOME or /tmp, in that order, and creates the
 * identifier's folder in it. A relative XDG_DATA_HOME is passed over.
 */
#include "platform/user_data_dir.hpp"

#include <cstdlib>

namespace halvicor::platform {

std::filesystem::path user_data_directory(std::string_view identifier) {
  std::filesystem::path base;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg == '/') {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    base = std::filesystem::path(home) / ".local" / "share";
  } else {
    base = "/tmp";
  }
  auto folder = base / identifier;
  // Failures are not reported: the path is returned even if the folder could not be made.
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace, ec);
  return folder;
}

}  // namespace halvicor::platform
