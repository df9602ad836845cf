/*
 * Converts an icon's pixels to a PNG data URL, working on a copy so that the caller's pixels stay
 * unchanged.
 */
#include "procs/icon_pipeline.hpp"

#include <utility>

#include "base/base64.hpp"
#include "procs/png_encode.hpp"

namespace halvicor::procs {
std::optional<std::string> icon_data_url(const platform::IconPixels& bgra) {
  platform::IconPixels rgba = bgra;
  bool any_alpha = false;
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    // Blue and red change places: the bytes 10, 20, 30, 255 become 30, 20, 10, 255.
    std::swap(rgba[i], rgba[i + 2]);
    any_alpha = any_alpha || rgba[i + 3] != 0;
  }
  if (!any_alpha) {
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  }
  auto png = encode_png_rgba(rgba, platform::kIconSide, platform::kIconSide);
  if (!png) return std::nullopt;
  return std::string(kPngDataUrlPrefix) + encode_base64(*png);
}

}  // namespace halvicor::procs
