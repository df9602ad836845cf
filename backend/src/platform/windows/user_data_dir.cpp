/*
 * Finds the roaming application data folder, creates the subfolder named by the identifier and
 * returns its path.
 */
#include "platform/user_data_dir.hpp"

#include <shlobj.h>
#include <windows.h>

#include "platform/windows/wide.hpp"

namespace halvicor::platform {

std::filesystem::path user_data_directory(std::string_view identifier) {
  PWSTR roaming = nullptr;
  std::filesystem::path base;
  if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_CREATE, nullptr, &roaming))) {
    base = roaming;
  }
  ::CoTaskMemFree(roaming);
  auto folder = base / widen(identifier);
  // Taking an error code keeps a failed creation from throwing; the path is returned either way.
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  return folder;
}

}  // namespace halvicor::platform
