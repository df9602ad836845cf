/*
 * Checks which texts parse_release_version reads as three numbers, and when is_newer_release lets
 * an offered version replace the running one.
 */
#include "update/release_version.hpp"

#include <gtest/gtest.h>

namespace halvicor::update {
namespace {

TEST(ReleaseVersionTest, OnlyPlainThreePartNumbersRead) {
  struct Case {
    const char* text;
    std::optional<ReleaseVersion> read;
  };
  // Each part is an unsigned 32-bit number, so 4294967295 is the last value that fits. A zero
  // alone is a valid part, but a leading zero as in "1.02.7" is refused, as are signs, blanks and
  // suffixes.
  const Case cases[] = {
      {"1.2.6", ReleaseVersion{1, 2, 6}},
      {"0.0.0", ReleaseVersion{0, 0, 0}},
      {"10.20.300", ReleaseVersion{10, 20, 300}},
      {"4294967295.0.1", ReleaseVersion{4294967295U, 0, 1}},
      {"4294967296.0.0", std::nullopt},  // past what a part can hold
      {"1.2", std::nullopt},
      {"1.2.6.0", std::nullopt},
      {"v1.2.7", std::nullopt},
      {"1.2.7-beta", std::nullopt},
      {"1.02.7", std::nullopt},
      {"1..7", std::nullopt},
      {" 1.2.7", std::nullopt},
      {"1.2.7 ", std::nullopt},
      {"+1.2.7", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_release_version(c.text), c.read) << c.text;
}

TEST(ReleaseVersionTest, OnlyAStrictlyHigherVersionIsNewer) {
  struct Case {
    const char* offered;
    bool newer;
  };
  // Parts are compared from the left: 1.10.0 beats 1.2.6 because 10 is more than 2. An unreadable
  // offer simply counts as not newer.
  const Case cases[] = {
      {"1.2.7", true},  {"1.3.0", true},    {"2.0.0", true},  {"1.2.10", true},  // numbers, not text
      {"1.2.6", false},                                                          // the same release again
      {"1.2.5", false}, {"1.1.9", false},   {"0.9.9", false},                    // older signed packages
      {"1.10.0", true}, {"garbage", false}, {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_newer_release(c.offered, "1.2.6"), c.newer) << c.offered;
  EXPECT_FALSE(is_newer_release("9.9.9", "not a version"))
      << "nothing is offered against an unreadable running version";
}

}  // namespace
}  // namespace halvicor::update
