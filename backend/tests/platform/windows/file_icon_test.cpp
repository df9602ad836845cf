/*
 * Builds icon images in memory, writes them into copies of a test program as resources, and lets
 * the system icon source draw those files. The drawn pixels are then counted by halves: the top
 * must have the icon's colour and the bottom must be zero. Because the two halves differ, an image
 * drawn upside down fails, and because the three colour bytes differ, swapped channels fail too.
 */
#include "platform/file_icon.hpp"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <vector>

#include "platform/path_text.hpp"
#include "support/temp_folder.hpp"
#include "support/test_child.hpp"

namespace halvicor::platform {
namespace {

constexpr std::size_t kSide = kIconSide;
constexpr std::uint8_t kBlue = 0x20, kGreen = 0x40, kRed = 0xC0;

// A 32x32 icon whose top half is opaque colour and bottom half transparent;
// with `alpha` the image carries an alpha channel, otherwise only its mask.
std::vector<BYTE> icon_image(bool alpha) {
  BITMAPINFOHEADER header{};
  header.biSize = sizeof(header);
  header.biWidth = kSide;
  header.biHeight = 2 * kSide;  // the image and its mask
  header.biPlanes = 1;
  header.biBitCount = 32;
  // Header, then 4 bytes a pixel, then one mask bit a pixel. A mask row of 32 bits fills 4 bytes
  // and needs no padding, so the parts are 40 + 4096 + 128 = 4264 bytes.
  std::vector<BYTE> image(sizeof(header) + kSide * kSide * 4 + kSide * 4, 0);
  std::memcpy(image.data(), &header, sizeof(header));
  BYTE* pixels = image.data() + sizeof(header);
  BYTE* mask = pixels + kSide * kSide * 4;
  // Rows are stored from the bottom up.
  for (std::size_t row = kSide / 2; row < kSide; ++row) {
    // Stored rows 16 to 31 are drawn as rows 15 to 0, which is the top half.
    for (std::size_t column = 0; column < kSide; ++column) {
      BYTE* pixel = pixels + (row * kSide + column) * 4;
      pixel[0] = kBlue;
      pixel[1] = kGreen;
      pixel[2] = kRed;
      // Zero alpha throughout the image leaves the mask as the sole sign of what is transparent.
      pixel[3] = alpha ? 0xFF : 0;
    }
  }
  // A set mask bit means transparent. Stored rows 0 to 15 are the bottom half; the mask of the top
  // half stays zero, which means opaque.
  for (std::size_t row = 0; row < kSide / 2; ++row) std::memset(mask + row * 4, 0xFF, 4);
  return image;
}

#pragma pack(push, 2)
// The group resource is a 6-byte header followed by a 14-byte entry. With the default packing
// `bytes` would move from offset 14 to 16 and the struct would grow from 20 to 24 bytes, which no
// longer matches the resource format. `id` must equal the number under which the RT_ICON resource
// is stored, here 1.
struct IconGroup {
  WORD reserved = 0;
  WORD type = 1;
  WORD count = 1;
  BYTE width = kSide;
  BYTE height = kSide;
  BYTE colours = 0;
  BYTE reserved_entry = 0;
  WORD planes = 1;
  WORD bit_count = 32;
  DWORD bytes = 0;
  WORD id = 1;
};
#pragma pack(pop)

// A copy of the test child that carries `image` as its only icon.
void write_program_with_icon(const std::filesystem::path& program, const std::vector<BYTE>& image) {
  ASSERT_TRUE(std::filesystem::copy_file(testing::test_child(), program));
  HANDLE update = ::BeginUpdateResourceW(program.c_str(), FALSE);
  ASSERT_NE(update, nullptr);
  IconGroup group;
  group.bytes = static_cast<DWORD>(image.size());
  const WORD language = MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL);
  ASSERT_TRUE(::UpdateResourceW(update, RT_ICON, MAKEINTRESOURCEW(1), language, const_cast<BYTE*>(image.data()),
                                static_cast<DWORD>(image.size())));
  ASSERT_TRUE(::UpdateResourceW(update, RT_GROUP_ICON, MAKEINTRESOURCEW(1), language, &group, sizeof(group)));
  // FALSE writes the collected changes into the file; until this call the copy has no new icon.
  ASSERT_TRUE(::EndUpdateResourceW(update, FALSE));
}

// Counts let a failing test report one number instead of up to 512 separate pixels.
struct Halves {
  std::size_t colour_mismatches_on_top = 0;
  std::size_t opaque_on_top = 0;
  std::size_t transparent_on_top = 0;
  std::size_t marked_below = 0;  // any byte not zero in the transparent half
};

Halves look_at(const IconPixels& pixels) {
  Halves halves;
  for (std::size_t row = 0; row < kSide; ++row) {
    for (std::size_t column = 0; column < kSide; ++column) {
      const std::uint8_t* p = pixels.data() + (row * kSide + column) * 4;
      if (row < kSide / 2) {
        // The comparison adds 0 or 1, so a pixel with several wrong channels still counts once.
        halves.colour_mismatches_on_top += p[0] != kBlue || p[1] != kGreen || p[2] != kRed;
        halves.opaque_on_top += p[3] == 0xFF;
        halves.transparent_on_top += p[3] == 0;
      } else {
        halves.marked_below += (p[0] | p[1] | p[2] | p[3]) != 0;
      }
    }
  }
  return halves;
}

TEST(WindowsFileIcon, ExecutableIconIsDrawnTopDownAsBlueGreenRedAlpha) {
  // Folder and file names outside ASCII also take path_text and the icon source through a path
  // that a narrow code page could not carry.
  testing::TempFolder folder(L"\u0622\u06CC\u06A9\u0648\u0646");
  auto program = folder.path() / L"with-alpha-\u0641\u0627.exe";
  write_program_with_icon(program, icon_image(true));

  auto pixels = system_icon_source().draw_file_icon(path_text(program));
  ASSERT_TRUE(pixels.has_value());
  auto halves = look_at(*pixels);
  EXPECT_EQ(halves.colour_mismatches_on_top, 0U);
  // Half of the 32 by 32 pixels, 512, must be fully opaque; a softened edge would lower the count.
  EXPECT_EQ(halves.opaque_on_top, kSide * kSide / 2);
  EXPECT_EQ(halves.marked_below, 0U);
}

TEST(WindowsFileIcon, IconWithoutAlphaKeepsItsColoursAndNoPartialTransparency) {
  testing::TempFolder folder;
  auto program = folder.path() / L"mask-only.exe";
  write_program_with_icon(program, icon_image(false));

  auto pixels = system_icon_source().draw_file_icon(path_text(program));
  ASSERT_TRUE(pixels.has_value());
  auto halves = look_at(*pixels);
  EXPECT_EQ(halves.colour_mismatches_on_top, 0U);
  // Either no alpha at all, which the icon pipeline turns opaque, or the mask as alpha.
  EXPECT_TRUE(halves.transparent_on_top == kSide * kSide / 2 || halves.opaque_on_top == kSide * kSide / 2)
      << halves.transparent_on_top << " transparent, " << halves.opaque_on_top << " opaque";
  EXPECT_EQ(halves.marked_below, 0U);
}

TEST(WindowsFileIcon, MissingFileHasNoIcon) {
  testing::TempFolder folder;
  EXPECT_FALSE(system_icon_source().draw_file_icon(path_text(folder.path() / L"absent.exe")).has_value());
}

}  // namespace
}  // namespace halvicor::platform
