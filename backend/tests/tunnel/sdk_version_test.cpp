/*
 * Checks how version texts are split into numbers, compared with the oldest accepted version, and
 * built from the words of a file version.
 */
#include "tunnel/sdk_version.hpp"

#include <gtest/gtest.h>

namespace halvicor::tunnel {
namespace {

TEST(SdkVersion, OutdatedComparesNumbersPartByPart) {
  const std::pair<const char*, bool> cases[] = {
      {"2.4.22.1", false},
      {"2.4.22.0", true},
      {"2.4.3.9", true},
      {"2.5.0.0", false},
      {"10.0.0.0", false},
      {"2.4.22", true},
      {"2.4.22.1.0", false},
      {"2.4.22.1.1", false},
      {" 2 . 4 . 22 . 1 ", false},
      {"", true},
      {"  ", true},
      {"x.4.22.1", true},
      {"+2.+4.+22.+1", false},
      {"3", false},
      {"2.4.22.4294967296", true},
  };
  for (const auto& [installed, outdated] : cases) EXPECT_EQ(sdk_version_outdated(installed), outdated) << installed;
}

// An empty text still gives one part, and a trailing dot adds a zero.
TEST(SdkVersion, PartsThatAreNotNumbersCountAsZero) {
  using V = std::vector<std::uint32_t>;
  const std::pair<const char*, V> cases[] = {
      {"2.4.22.1", V{2, 4, 22, 1}},   {"1..2", V{1, 0, 2}}, {"x", V{0}}, {"+7.-7", V{7, 0}},   {"4294967296", V{0}},
      {"4294967295", V{4294967295U}}, {"+", V{0}},          {"", V{0}},  {"1.2.", V{1, 2, 0}},
  };
  for (const auto& [text, parts] : cases) EXPECT_EQ(parse_version(text), parts) << text;
}

TEST(SdkVersion, FileVersionWordsAsText) {
  // Each word holds two parts, high half first: 0x00160001 gives 22 and 1.
  EXPECT_EQ(file_version_text(platform::FileVersion{0x00020004, 0x00160001}), "2.4.22.1");
  EXPECT_EQ(file_version_text(platform::FileVersion{0xFFFF0000, 0x0000FFFF}), "65535.0.0.65535");
  EXPECT_EQ(file_version_text(std::nullopt), "");
}

}  // namespace
}  // namespace halvicor::tunnel
