#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace halvicor {

// Compact JSON text; invalid UTF-8 inside strings becomes U+FFFD instead of
// failing, so that a reply is never dropped for its bytes.
template <class Json>
std::string to_json_text(const Json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace halvicor
