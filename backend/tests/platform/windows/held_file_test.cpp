/*
 * Checks that a file made by HeldFile keeps its contents and its name for as long as it is held.
 * Other handles are opened with chosen access and sharing, and the system's error codes show what
 * the holder permits. A held program must still be able to start, and after remove its name must
 * be free again.
 */
#include "platform/held_file.hpp"

#include <gtest/gtest.h>
#include <windows.h>

#include "platform/child_process.hpp"
#include "support/temp_folder.hpp"
#include "support/test_child.hpp"

namespace halvicor::platform {
namespace {

class WindowsHeldFile : public ::testing::Test {
 protected:
  testing::TempFolder folder;
  // Declared after `folder`, because its initial value needs the folder's path.
  std::filesystem::path path = folder.path() / L"wiresock-setup.exe";
};

// Returns the system's code for one attempt to open an existing file. A handle that does open is
// closed at once, so it cannot cause a sharing violation in the next attempt.
DWORD open_error(const std::filesystem::path& path, DWORD access, DWORD sharing) {
  HANDLE other = ::CreateFileW(path.c_str(), access, sharing, nullptr, OPEN_EXISTING, 0, nullptr);
  if (other == INVALID_HANDLE_VALUE) return ::GetLastError();
  ::CloseHandle(other);
  return ERROR_SUCCESS;
}

// Only a reader that lets others delete the file gets in (as the system's loader does).
std::string read_letting_others_delete(const std::filesystem::path& path) {
  HANDLE reader = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
  if (reader == INVALID_HANDLE_VALUE) return "cannot open: " + std::to_string(::GetLastError());
  char buffer[256];
  DWORD count = 0;
  ::ReadFile(reader, buffer, sizeof(buffer), &count, nullptr);
  ::CloseHandle(reader);
  return std::string(buffer, count);
}

TEST_F(WindowsHeldFile, OthersMayReadButNotChangeRenameOrDeleteWhileHeld) {
  // The leftover file is not held by anyone, so create_new must replace it; the contents read
  // below show that it did.
  testing::write_file(path, "left over from before");
  auto held = HeldFile::create_new(path, "checked contents");
  ASSERT_TRUE(held.ok()) << held.error();
  EXPECT_EQ(held.value().held_path(), path);

  const DWORD all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  struct Case {
    const char* what;
    DWORD result;
    DWORD expected;
  };
  // Sharing is checked in both directions: the holder must allow the newcomer's access, and the
  // newcomer must allow the access the holder already has. That is why the second read fails
  // although reading is allowed: it does not share deletion. The attempts run in list order while
  // the array is built, so a delete that went through would also change the result of the rename
  // after it.
  const Case cases[] = {
      {"read", open_error(path, GENERIC_READ, all), ERROR_SUCCESS},
      {"read, keeping others from deleting", open_error(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE),
       ERROR_SHARING_VIOLATION},
      {"write", open_error(path, GENERIC_WRITE, all), ERROR_SHARING_VIOLATION},
      {"open for deletion", open_error(path, DELETE, all), ERROR_SHARING_VIOLATION},
      {"delete", ::DeleteFileW(path.c_str()) ? DWORD{ERROR_SUCCESS} : ::GetLastError(), ERROR_SHARING_VIOLATION},
      {"rename",
       ::MoveFileW(path.c_str(), (folder.path() / L"moved.exe").c_str()) ? DWORD{ERROR_SUCCESS} : ::GetLastError(),
       ERROR_SHARING_VIOLATION},
  };
  for (const auto& c : cases) EXPECT_EQ(c.result, c.expected) << c.what;
  EXPECT_EQ(read_letting_others_delete(path), "checked contents");
  EXPECT_EQ(held.value().read_all().value(), "checked contents");
  EXPECT_EQ(held.value().read_all().value(), "checked contents") << "each read starts from the first byte";

  auto again = HeldFile::create_new(path, "another");
  ASSERT_FALSE(again.ok());
  // Code 32 is the sharing violation: a file that is still held is not replaced.
  EXPECT_TRUE(again.error().ends_with("(os error 32)")) << again.error();
}

TEST_F(WindowsHeldFile, HeldProgramCanBeStartedAndRemovedAfterwards) {
  auto held = HeldFile::create_new(path, testing::read_file(testing::test_child()));
  ASSERT_TRUE(held.ok()) << held.error();
  auto child = ChildProcess::start(held.value().held_path(), {"exit", "3"},
                                   {ChildStream::null_device, ChildStream::null_device, ChildStream::null_device});
  ASSERT_TRUE(child.ok()) << child.error();
  // The wait also has to come before remove, because Windows does not delete the image of a
  // running program.
  EXPECT_EQ(child.value().wait().value(), 3U);

  held.value().remove();
  // `held` is still in scope here, so the name must vanish through remove itself and not through
  // the destructor.
  EXPECT_EQ(::GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(HeldFile::create_new(path, "the name is free again").ok());
}

TEST_F(WindowsHeldFile, MissingFolderFailsWithTheSystemsText) {
  auto held = HeldFile::create_new(folder.path() / L"absent" / L"setup.exe", "x");
  ASSERT_FALSE(held.ok());
  // Code 3 is a missing folder, as opposed to 2 for a missing file.
  EXPECT_TRUE(held.error().ends_with("(os error 3)")) << held.error();
}

}  // namespace
}  // namespace halvicor::platform
