#pragma once

#include <fmt/format.h>

#include <cstddef>
#include <string_view>

#include "app/json_read.hpp"

namespace halvicor {

// Records arrive as objects, or as arrays of their fields in declared order.
// These keep the wording of the errors for both forms in one place.
inline void require_record_shape(const nlohmann::json& value, std::string_view record) {
  if (!value.is_object() && !value.is_array()) {
    throw_invalid_type(value, fmt::format("struct {}", record));
  }
}

inline void require_array_length(const nlohmann::json& value, std::string_view record, std::size_t min,
                                 std::size_t max) {
  if (value.size() < min || value.size() > max) {
    throw JsonReadError(fmt::format("invalid length {}, expected struct {} with {} elements", value.size(), record,
                                    value.size() < min ? min : max));
  }
}

}  // namespace halvicor
