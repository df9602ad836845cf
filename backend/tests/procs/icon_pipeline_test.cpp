/*
 * Turns known pixels into a data URL with icon_data_url, then decodes the URL with libsodium and
 * libpng and compares what a PNG reader would see. The input holds 32 by 32 pixels as blue, green,
 * red, alpha, and the decoded side is red first, so indexes 0 and 2 of each pixel trade places.
 */
#include "procs/icon_pipeline.hpp"

#include <gtest/gtest.h>
#include <png.h>
#include <sodium.h>

#include "procs/fake_icon_source.hpp"

namespace halvicor::procs {
namespace {

using platform::IconPixels;
using testing::solid_icon;

struct DecodedUrl {
  std::string png;
  std::vector<std::uint8_t> rgba;  // as a PNG reader sees it
};

// Undoes the data URL: the prefix, standard Base64 with padding, then the PNG.
DecodedUrl decode_data_url(const std::string& url) {
  EXPECT_TRUE(url.starts_with(kPngDataUrlPrefix)) << url.substr(0, 40);
  auto base64 = url.substr(kPngDataUrlPrefix.size());
  EXPECT_EQ(base64.size() % 4, 0U) << "padded to whole groups";
  DecodedUrl decoded;
  // Base64 text is longer than the bytes it encodes, so this is room enough; the true length is
  // set after decoding.
  decoded.png.resize(base64.size());
  std::size_t length = 0;
  // With no end pointer passed, libsodium also fails when characters are left over, so 0 means
  // that the whole text was valid.
  EXPECT_EQ(sodium_base642bin(reinterpret_cast<unsigned char*>(decoded.png.data()), decoded.png.size(), base64.data(),
                              base64.size(), nullptr, &length, nullptr, sodium_base64_VARIANT_ORIGINAL),
            0);
  decoded.png.resize(length);

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  EXPECT_TRUE(png_image_begin_read_from_memory(&image, decoded.png.data(), decoded.png.size()));
  // Has to be set between the two libpng calls: the first fills in the image's own format, and
  // both PNG_IMAGE_SIZE and the final read go by this field.
  image.format = PNG_FORMAT_RGBA;
  decoded.rgba.resize(PNG_IMAGE_SIZE(image));
  EXPECT_TRUE(png_image_finish_read(&image, nullptr, decoded.rgba.data(), 0, nullptr));
  return decoded;
}

std::uint32_t big_endian_at(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  // The cast stops a byte of 0x80 or more from being sign-extended over the higher bits. Bytes 00
  // 00 00 20 give 32.
  for (std::size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

TEST(IconPipeline, WritesA32By32EightBitRgbaPng) {
  auto url = icon_data_url(solid_icon(1, 2, 3, 255));
  ASSERT_TRUE(url);
  auto decoded = decode_data_url(*url);
  // The 8-byte signature and the 25-byte IHDR chunk make 33, which covers every offset read below.
  ASSERT_GE(decoded.png.size(), 33U);
  EXPECT_EQ(decoded.png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  EXPECT_EQ(decoded.png.substr(12, 4), "IHDR");
  EXPECT_EQ(big_endian_at(decoded.png, 16), 32U);  // width
  EXPECT_EQ(big_endian_at(decoded.png, 20), 32U);  // height
  EXPECT_EQ(decoded.png[24], 8) << "bit depth";
  EXPECT_EQ(decoded.png[25], 6) << "colour type RGBA";
}

TEST(IconPipeline, ReordersEveryPixelFromBlueFirstToRedFirstRowsFromTheTop) {
  // Each pixel encodes its own place, so swapped channels, rows or columns show up. Pixel 33 is
  // row 1, column 1: blue 1, green 1, red 201, alpha 254. Alpha stays at 224 or above, which keeps
  // the fill-in rule out of this test.
  IconPixels bgra{};
  for (std::size_t pixel = 0; pixel < 32 * 32; ++pixel) {
    auto row = static_cast<std::uint8_t>(pixel / 32);
    auto column = static_cast<std::uint8_t>(pixel % 32);
    bgra[pixel * 4 + 0] = row;                                        // blue
    bgra[pixel * 4 + 1] = column;                                     // green
    bgra[pixel * 4 + 2] = static_cast<std::uint8_t>(200 + row % 50);  // red
    bgra[pixel * 4 + 3] = static_cast<std::uint8_t>(255 - column);    // alpha
  }
  auto decoded = decode_data_url(*icon_data_url(bgra));
  ASSERT_EQ(decoded.rgba.size(), bgra.size());
  for (std::size_t pixel = 0; pixel < 32 * 32; ++pixel) {
    SCOPED_TRACE(pixel);
    EXPECT_EQ(decoded.rgba[pixel * 4 + 0], bgra[pixel * 4 + 2]);
    EXPECT_EQ(decoded.rgba[pixel * 4 + 1], bgra[pixel * 4 + 1]);
    EXPECT_EQ(decoded.rgba[pixel * 4 + 2], bgra[pixel * 4 + 0]);
    EXPECT_EQ(decoded.rgba[pixel * 4 + 3], bgra[pixel * 4 + 3]);
    // One wrong channel order would otherwise be reported for all 1024 pixels.
    if (::testing::Test::HasFailure()) break;
  }
}

TEST(IconPipeline, AlphaIsFilledInOnlyWhenNoPixelHasAny) {
  struct Case {
    const char* name;
    IconPixels bgra;
    std::uint8_t expected_alpha_of_first_pixel;
    std::uint8_t expected_alpha_of_others;
  };
  IconPixels one_faint_pixel = solid_icon(9, 8, 7, 0);
  // A single alpha of 1 is enough to count as an alpha channel, so the other 1023 pixels must keep
  // their 0.
  one_faint_pixel[3] = 1;
  const Case cases[] = {
      {"no alpha channel: opaque", solid_icon(9, 8, 7, 0), 255, 255},
      {"one pixel with alpha: the rest stay transparent", one_faint_pixel, 1, 0},
      {"alpha kept as drawn", solid_icon(9, 8, 7, 80), 80, 80},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto decoded = decode_data_url(*icon_data_url(c.bgra));
    ASSERT_EQ(decoded.rgba.size(), 4096U);
    EXPECT_EQ(decoded.rgba[3], c.expected_alpha_of_first_pixel);
    EXPECT_EQ(decoded.rgba[4095], c.expected_alpha_of_others);
    // The last pixel starts at 4092, so this is its red and 4095 its alpha.
    EXPECT_EQ(decoded.rgba[4092], 7) << "red first, colours untouched by the alpha rule";
  }
}

}  // namespace
}  // namespace halvicor::procs
