/*
 * Checks that write_file_atomically either replaces a file whole or leaves the old one as it was,
 * with plain and Persian file names. Counting the folder's entries afterwards shows whether a
 * helper file stayed behind.
 */
#include "platform/atomic_file.hpp"

#include <gtest/gtest.h>
#include <windows.h>

#include "support/temp_folder.hpp"

namespace halvicor::platform {
namespace {

using testing::read_file;
using testing::write_file;

std::size_t entries_in(const std::filesystem::path& folder) {
  return static_cast<std::size_t>(
      std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()));
}

TEST(WindowsAtomicFile, ReplacesTheFileWholeAndLeavesNothingBeside) {
  testing::TempFolder folder(L"\u0641\u0627\u06CC\u0644");
  for (const wchar_t* name : {L"session.json", L"\u062A\u0646\u0638\u06CC\u0645\u0627\u062A.json"}) {
    auto path = folder.path() / name;
    // The old content is far longer than the new, so writing over it without cutting it off would
    // leave a tail of o's.
    write_file(path, std::string(10'000, 'o'));
    ASSERT_TRUE(write_file_atomically(path, "{\"new\":true}").ok());
    EXPECT_EQ(read_file(path), "{\"new\":true}");
    ASSERT_TRUE(write_file_atomically(path, "").ok());
    EXPECT_EQ(read_file(path), "");
  }
  EXPECT_EQ(entries_in(folder.path()), 2U);
}

TEST(WindowsAtomicFile, FailureKeepsTheOldFileAndNamesThePath) {
  testing::TempFolder folder;
  auto path = folder.path() / L"\u0641\u0627.json";
  write_file(path, "old");
  // Another program holds the file without letting it be replaced.
  HANDLE other =
      ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  // The handle was opened without FILE_SHARE_DELETE, so Windows refuses to delete the file or
  // rename another over it until the handle is closed.
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  auto written = write_file_atomically(path, "new");
  ::CloseHandle(other);
  ASSERT_FALSE(written.ok());
  // These bytes are U+0641 U+0627 in UTF-8, so the message must carry the wide path converted, not
  // with its letters lost.
  EXPECT_NE(written.error().find("\xD9\x81\xD8\xA7.json"), std::string::npos) << written.error();
  EXPECT_EQ(read_file(path), "old");
  EXPECT_EQ(entries_in(folder.path()), 1U);

  // The parent folder does not exist, and the write must fail instead of creating it.
  auto missing = write_file_atomically(folder.path() / L"absent" / L"\u0641\u0627.json", "new");
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().find("\xD9\x81\xD8\xA7.json"), std::string::npos) << missing.error();
}

}  // namespace
}  // namespace halvicor::platform
