/*
 * Checks a file that is created under a name and from then on used through its open descriptor.
 * create_new clears the name and writes the contents; held_path, read_all and remove must then
 * keep to that same file, even if the name has since come to mean another one. The tests bring
 * this about by putting links, old files, folders or replacements at the path.
 */
#include "platform/held_file.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_folder.hpp"

namespace halvicor::platform {
namespace {

namespace fs = std::filesystem;
using testing::read_file;

void write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

class HeldFileTest : public ::testing::Test {
 protected:
  testing::TempFolder folder;
  fs::path path = folder.path() / "setup.exe";
};

TEST_F(HeldFileTest, WhateverHadTheNameIsRemovedAndNeverFollowed) {
  auto victim = folder.path() / "victim";
  write(victim, "keep me");
  fs::create_symlink(victim, path);
  auto file = HeldFile::create_new(path, "new contents");
  ASSERT_TRUE(file.ok()) << file.error();
  EXPECT_FALSE(fs::is_symlink(path));
  EXPECT_EQ(read_file(path), "new contents");
  EXPECT_EQ(read_file(victim), "keep me");
  // Owner permissions alone, including execute: the owner can run the file, and group and others
  // have no access.
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_all);

  file.value().remove();
  write(path, "an old file");
  auto again = HeldFile::create_new(path, "newer");
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(read_file(path), "newer");
}

TEST_F(HeldFileTest, TheHeldPathReachesTheCheckedFileEvenAfterTheNameIsReplaced) {
  auto file = HeldFile::create_new(path, "checked bytes");
  ASSERT_TRUE(file.ok());
  fs::remove(path);
  write(path, "swapped in");
  // The name now leads to "swapped in", so the held path has to reach the first file by some way
  // other than its name.
  EXPECT_EQ(read_file(file.value().held_path()), "checked bytes");
  EXPECT_EQ(file.value().read_all().value(), "checked bytes") << "read through the held descriptor";

  file.value().remove();
  EXPECT_EQ(read_file(path), "swapped in") << "only the held file is deleted";
}

TEST_F(HeldFileTest, ReadAllGivesEveryByteOfALargeFile) {
  std::string contents(300 * 1024 + 7, '\0');
  // The pattern repeats after 251 bytes, a prime, so blocks of 1024 or 4096 bytes differ from
  // their neighbours, and a block that was dropped, doubled or swapped would show. The size,
  // 307,207 bytes, is no multiple of such a block either, which makes the last read a partial one.
  for (std::size_t i = 0; i < contents.size(); ++i) contents[i] = static_cast<char>(i * 31 % 251);
  auto file = HeldFile::create_new(path, contents);
  ASSERT_TRUE(file.ok());
  auto read = file.value().read_all();
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(read.value(), contents);
  EXPECT_EQ(file.value().read_all().value(), contents) << "a second read starts from the first byte again";
}

TEST_F(HeldFileTest, RemoveDeletesTheFile) {
  auto file = HeldFile::create_new(path, "x");
  ASSERT_TRUE(file.ok());
  file.value().remove();
  EXPECT_FALSE(fs::exists(path));
  file.value().remove();  // a second time is harmless
}

TEST_F(HeldFileTest, FailuresCarryTheSystemsDescription) {
  auto missing_folder = HeldFile::create_new(folder.path() / "absent" / "setup.exe", "x");
  ASSERT_FALSE(missing_folder.ok());
  EXPECT_EQ(missing_folder.error(), "No such file or directory (os error 2)");

  fs::create_directory(path);
  auto folder_in_the_way = HeldFile::create_new(path, "x");
  ASSERT_FALSE(folder_in_the_way.ok());
  // Unlike a file or a link, a folder at the path is not cleared away; creation fails and reports
  // the reason.
  EXPECT_EQ(folder_in_the_way.error(), "Is a directory (os error 21)");
}

}  // namespace
}  // namespace halvicor::platform
