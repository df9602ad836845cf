#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace halvicor::plugins {

std::string encode_base64(std::string_view bytes);
// None when the text is not standard Base64.
std::optional<std::string> decode_base64(std::string_view text);

}  // namespace halvicor::plugins
