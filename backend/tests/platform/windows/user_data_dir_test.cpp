/*
 * Checks that user_data_directory creates the named folder under the user's roaming application
 * data and returns it again when it exists. This works in the real profile, so the test removes
 * the folder itself.
 */
#include "platform/user_data_dir.hpp"

#include <gtest/gtest.h>
#include <shlobj.h>
#include <windows.h>

#include "platform/path_text.hpp"

namespace halvicor::platform {
namespace {

TEST(WindowsUserDataDir, FolderIsMadeInTheRoamingApplicationData) {
  PWSTR roaming = nullptr;
  ASSERT_TRUE(SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &roaming)));
  // Copies the text, so the shell's buffer can be freed straight after.
  std::filesystem::path base = roaming;
  ::CoTaskMemFree(roaming);
  // The process id keeps parallel runs apart.
  const std::wstring identifier = L"com.halvicor.test-\u0641\u0627-" + std::to_wstring(::GetCurrentProcessId());
  auto expected = base / identifier;

  auto folder = user_data_directory("com.halvicor.test-\xD9\x81\xD8\xA7-" + std::to_string(::GetCurrentProcessId()));
  EXPECT_EQ(folder, expected);
  EXPECT_TRUE(std::filesystem::is_directory(expected));
  EXPECT_EQ(user_data_directory(path_text(expected.filename())), expected) << "an existing folder is kept";
  std::filesystem::remove_all(expected);
}

}  // namespace
}  // namespace halvicor::platform
