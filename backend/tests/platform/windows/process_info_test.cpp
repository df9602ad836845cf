/*
 * Checks that current_executable_path() returns an absolute path to an existing file, namely the
 * test program that is running.
 */
#include "platform/process_info.hpp"

#include <gtest/gtest.h>

namespace halvicor::platform {
namespace {

TEST(WindowsProcessInfo, ExecutablePathNamesThisTestProgram) {
  auto path = current_executable_path();
  EXPECT_TRUE(path.is_absolute()) << path;
  EXPECT_EQ(path.filename(), L"halvicor_windows_tests.exe");
  EXPECT_TRUE(std::filesystem::is_regular_file(path)) << path;
}

}  // namespace
}  // namespace halvicor::platform
