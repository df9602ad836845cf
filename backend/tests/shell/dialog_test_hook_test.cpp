#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/bin_dir.hpp"

namespace {

// The program's dialogs can be answered by a test script in every build but
// Release. Whether that hook is in the program shows in its binary: the name
// of the environment value that points at the script is there only with it.
TEST(DialogTestHook, IsInTheProgramExactlyWhenTestHooksAreBuilt) {
  const auto program = std::filesystem::path(halvicor::testing::bin_dir()) / "halvicor";
  if (!std::filesystem::exists(program)) GTEST_SKIP() << "the program is not built here: " << program;

  std::ifstream file(program, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(bytes.empty());
  const std::string name = "HALVICOR_TEST_DIALOG_ANSWERS";
  const bool present = std::search(bytes.begin(), bytes.end(), name.begin(), name.end()) != bytes.end();
#ifdef HALVICOR_TEST_HOOKS
  EXPECT_TRUE(present) << "a build with test hooks lets tests answer the dialogs";
#else
  EXPECT_FALSE(present) << "a Release build must not let anything answer the dialogs in the user's place";
#endif
}

}  // namespace
