#include "procs/icon_pipeline.hpp"

#include <sodium.h>

#include <utility>

#include "procs/png_encode.hpp"

namespace halvicor::procs {
namespace {

std::string standard_base64(const std::string& bytes) {
  const int variant = sodium_base64_VARIANT_ORIGINAL;
  std::string text(sodium_base64_ENCODED_LEN(bytes.size(), variant), '\0');
  sodium_bin2base64(text.data(), text.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    variant);
  text.pop_back();  // the terminating NUL written by libsodium
  return text;
}

}  // namespace

std::optional<std::string> icon_data_url(const platform::IconPixels& bgra) {
  platform::IconPixels rgba = bgra;
  bool any_alpha = false;
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    std::swap(rgba[i], rgba[i + 2]);
    any_alpha = any_alpha || rgba[i + 3] != 0;
  }
  if (!any_alpha) {
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  }
  auto png = encode_png_rgba(rgba, platform::kIconSide, platform::kIconSide);
  if (!png) return std::nullopt;
  return std::string(kPngDataUrlPrefix) + standard_base64(*png);
}

}  // namespace halvicor::procs
