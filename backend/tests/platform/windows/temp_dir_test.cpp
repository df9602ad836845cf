/*
 * Checks that temp_directory() follows TMP; appending a file name hides any difference in a
 * trailing separator.
 */
#include "platform/temp_dir.hpp"

#include <gtest/gtest.h>

#include "support/temp_folder.hpp"

namespace halvicor::platform {
namespace {

TEST(WindowsTempDir, IsTheFolderTmpNames) {
  testing::TempFolder folder(L"temp \u0436");
  EXPECT_EQ(temp_directory() / L"x.log", folder.path() / L"x.log");
}

}  // namespace
}  // namespace halvicor::platform
