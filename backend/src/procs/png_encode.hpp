#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace halvicor::procs {

// A PNG file of 8-bit RGBA pixels given row by row from the top, with the
// encoder's default compression and filtering. Nothing when encoding fails.
std::optional<std::string> encode_png_rgba(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                           std::uint32_t height);

}  // namespace halvicor::procs
