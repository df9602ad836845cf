#pragma once

#include <optional>
#include <string>

#include "platform/file_icon.hpp"

namespace halvicor::procs {

inline constexpr std::string_view kPngDataUrlPrefix = "data:image/png;base64,";

// Turns a drawn icon into the data URL the page shows: the bytes reordered to
// red, green, blue, alpha, made opaque when no pixel carries any alpha (an icon
// without an alpha channel), encoded as a 32x32 RGBA PNG and then as standard
// Base64. Nothing when encoding fails.
std::optional<std::string> icon_data_url(const platform::IconPixels& bgra);

}  // namespace halvicor::procs
