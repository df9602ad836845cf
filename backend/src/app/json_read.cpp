/*
 * Reads JSON values as C++ types without converting between kinds: the string "5" is no number and
 * 1 is no boolean. Each reader checks the stored kind first and, on a mismatch, throws a
 * JsonReadError that names the received value through describe_json_value. Both integer widths
 * share one template, which tells a wrong kind (invalid type) from a number out of range (invalid
 * value).
 */
#include "app/json_read.hpp"

#include <fmt/format.h>

#include <limits>

#include "base/outside_text.hpp"

namespace halvicor {

std::string describe_json_value(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null:
      return "null";
    case nlohmann::json::value_t::boolean:
      return fmt::format("boolean `{}`", value.get<bool>());
    case nlohmann::json::value_t::string:
      // The value came from outside: quoted as every such text is quoted.
      return fmt::format("string \"{}\"", shown_outside_text(value.get_ref<const std::string&>()));
    case nlohmann::json::value_t::number_integer:
      return fmt::format("integer `{}`", value.get<std::int64_t>());
    case nlohmann::json::value_t::number_unsigned:
      return fmt::format("integer `{}`", value.get<std::uint64_t>());
    case nlohmann::json::value_t::number_float:
      return fmt::format("floating point `{}`", value.get<double>());
    case nlohmann::json::value_t::array:
      return "sequence";
    case nlohmann::json::value_t::object:
      return "map";
    default:
      return "value";
  }
}

void throw_invalid_type(const nlohmann::json& value, std::string_view expected) {
  throw JsonReadError(fmt::format("invalid type: {}, expected {}", describe_json_value(value), expected));
}

void throw_invalid_value(const nlohmann::json& value, std::string_view expected) {
  throw JsonReadError(fmt::format("invalid value: {}, expected {}", describe_json_value(value), expected));
}

std::string JsonRead<std::string>::read(const nlohmann::json& value) {
  if (!value.is_string()) throw_invalid_type(value, "a string");
  return value.get<std::string>();
}

bool JsonRead<bool>::read(const nlohmann::json& value) {
  if (!value.is_boolean()) throw_invalid_type(value, "a boolean");
  return value.get<bool>();
}

namespace {

template <class U>
U read_unsigned(const nlohmann::json& value, std::string_view name) {
  // This test comes first because is_number_integer also holds for unsigned values. For u32,
  // 4294967296 is one past the limit and is refused.
  if (value.is_number_unsigned()) {
    auto n = value.get<std::uint64_t>();
    if (n > std::numeric_limits<U>::max()) throw_invalid_value(value, name);
    return static_cast<U>(n);
  }
  if (value.is_number_integer()) {
    auto n = value.get<std::int64_t>();
    // The sign is tested before the cast: -1 would turn into 18446744073709551615 and pass the u64
    // limit.
    if (n < 0 || static_cast<std::uint64_t>(n) > std::numeric_limits<U>::max()) throw_invalid_value(value, name);
    return static_cast<U>(n);
  }
  // Fractions are not rounded: 1.5 ends here as "invalid type: floating point `1.5`, expected
  // u32".
  throw_invalid_type(value, name);
}

}  // namespace

std::uint64_t JsonRead<std::uint64_t>::read(const nlohmann::json& value) {
  return read_unsigned<std::uint64_t>(value, "u64");
}

std::uint32_t JsonRead<std::uint32_t>::read(const nlohmann::json& value) {
  return read_unsigned<std::uint32_t>(value, "u32");
}

}  // namespace halvicor
