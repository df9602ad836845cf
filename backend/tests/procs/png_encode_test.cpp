/*
 * Checks that encode_png_rgba refuses a width and height that do not match the number of pixel
 * bytes given, and accepts a pair that does.
 */
#include "procs/png_encode.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace halvicor::procs {
namespace {

TEST(PngEncode, SizesThatDoNotMatchTheirPixelsAreRefused) {
  const std::vector<std::uint8_t> one_pixel{1, 2, 3, 4};
  struct Case {
    const char* name;
    std::span<const std::uint8_t> rgba;
    std::uint32_t width;
    std::uint32_t height;
  };
  const Case cases[] = {
      {"no width", {}, 0, 1},
      {"no height", {}, 1, 0},
      {"a pixel short", one_pixel, 2, 1},
      // 2^31 × 2^31 × 4 bytes wraps round to 0 in 64 bits, the length of no pixels.
      {"a byte count that wraps to nothing", {}, 0x80000000U, 0x80000000U},
  };
  for (const auto& c : cases) EXPECT_EQ(encode_png_rgba(c.rgba, c.width, c.height), std::nullopt) << c.name;

  // The same four bytes that were too few for 2 by 1 are exactly right here.
  auto png = encode_png_rgba(one_pixel, 1, 1);
  ASSERT_TRUE(png);
  EXPECT_TRUE(png->starts_with("\x89PNG"));
}

}  // namespace
}  // namespace halvicor::procs
