#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace halvicor::platform {

inline constexpr std::size_t kIconSide = 32;

// A drawn icon: kIconSide rows from the top, each pixel as the bytes blue,
// green, red, alpha (the layout of a 32-bit device-independent bitmap).
using IconPixels = std::array<std::uint8_t, kIconSide * kIconSide * 4>;

// Draws the icon the desktop shows for a file, at 32x32.
class IconSource {
 public:
  virtual ~IconSource() = default;
  // Nothing when the system has no icon for the file or drawing fails.
  virtual std::optional<IconPixels> draw_file_icon(const std::string& path) = 0;
};

// The system's source, alive for the whole program. On Linux the desktop shell
// may draw a theme icon for the executable; the core alone has none to offer.
IconSource& system_icon_source();

}  // namespace halvicor::platform
