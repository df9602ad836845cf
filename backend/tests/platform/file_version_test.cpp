// The Linux reader looks for the fixed file-info record inside the file.
#include "platform/file_version.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "support/standin_sdk.hpp"
#include "support/temp_folder.hpp"

namespace halvicor::platform {
namespace {

// Binary mode keeps the bytes as given on platforms that would translate line ends.
void write_bytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST(FileVersion, FindsTheRecordAnywhereInTheFile) {
  testing::TempFolder folder;
  const std::string record("\xBD\x04\xEF\xFE\x00\x00\x01\x00\x04\x00\x02\x00\x01\x00\x16\x00", 16);
  // The record starts at the odd offset 1001, so a search that moved in steps of two or four bytes
  // would miss it.
  write_bytes(folder.path() / "middle", std::string(1001, 'x') + record + "tail");
  // One byte short of the full 16: a record that the file ends within does not count.
  write_bytes(folder.path() / "cut-short", "xx" + record.substr(0, 15));
  write_bytes(folder.path() / "none", "no record here");

  auto found = read_file_version(folder.path() / "middle");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->most_significant, 0x00020004U);
  EXPECT_EQ(found->least_significant, 0x00160001U);
  EXPECT_FALSE(read_file_version(folder.path() / "cut-short"));
  EXPECT_FALSE(read_file_version(folder.path() / "none"));
  EXPECT_FALSE(read_file_version(folder.path() / "missing"));
  EXPECT_FALSE(read_file_version(folder.path()));
}

TEST(FileVersion, StandInLibrariesCarryTheirBuiltVersion) {
  auto current = read_file_version(testing::standin_sdk_path());
  ASSERT_TRUE(current);
  EXPECT_EQ(current->most_significant, 0x00020004U);
  EXPECT_EQ(current->least_significant, 0x00160001U);
  auto older = read_file_version(testing::standin_sdk_path("version-2.4.22.0"));
  ASSERT_TRUE(older);
  EXPECT_EQ(older->least_significant, 0x00160000U);
  EXPECT_FALSE(read_file_version(testing::standin_sdk_path("unversioned")));
}

}  // namespace
}  // namespace halvicor::platform
