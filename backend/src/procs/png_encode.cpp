#include "procs/png_encode.hpp"

#include <png.h>

#include <csetjmp>
#include <limits>
#include <vector>

namespace halvicor::procs {
namespace {

void append_to_string(png_structp png, png_bytep data, png_size_t length) noexcept {
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  out->append(reinterpret_cast<const char*>(data), length);
}

void no_flush(png_structp) noexcept {}

// libpng reports through longjmp; the write state lives in this plain record so
// that nothing with a destructor is skipped by the jump.
struct PngWriter {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngWriter() { png_destroy_write_struct(&png, &info); }
};

bool write_png(PngWriter& writer, std::string& out, png_bytepp rows, std::uint32_t width, std::uint32_t height) {
  if (setjmp(png_jmpbuf(writer.png))) return false;
  png_set_write_fn(writer.png, &out, append_to_string, no_flush);
  png_set_IHDR(writer.png, writer.info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_rows(writer.png, writer.info, rows);
  png_write_png(writer.png, writer.info, PNG_TRANSFORM_IDENTITY, nullptr);
  return true;
}

}  // namespace

std::optional<std::string> encode_png_rgba(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                           std::uint32_t height) {
  if (width == 0 || height == 0) return std::nullopt;
  // Four bytes a pixel; a size whose byte count does not fit could wrap round
  // to the length of a small buffer.
  if (std::size_t{width} > std::numeric_limits<std::size_t>::max() / 4 / height) return std::nullopt;
  if (rgba.size() != std::size_t{width} * height * 4) return std::nullopt;
  PngWriter writer;
  writer.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (writer.png == nullptr) return std::nullopt;
  writer.info = png_create_info_struct(writer.png);
  if (writer.info == nullptr) return std::nullopt;

  std::vector<png_bytep> rows(height);
  for (std::uint32_t y = 0; y < height; ++y) {
    // libpng only reads the rows it is given for writing.
    rows[y] = const_cast<png_bytep>(rgba.data() + std::size_t{y} * width * 4);
  }
  std::string out;
  if (!write_png(writer, out, rows.data(), width, height)) return std::nullopt;
  return out;
}

}  // namespace halvicor::procs
