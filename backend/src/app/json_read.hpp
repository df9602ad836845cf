#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace halvicor {

// A JSON value that does not fit the type it is read as. The message follows
// one wording everywhere: "invalid type: string \"x\", expected a boolean".
class JsonReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "string \"x\"", "integer `5`", "floating point `1.5`", "boolean `true`", "null",
// "sequence", "map": how a received value is named in a read error; a string
// is quoted as shown_outside_text shows it (one line, cut when long).
std::string describe_json_value(const nlohmann::json& value);

[[noreturn]] void throw_invalid_type(const nlohmann::json& value, std::string_view expected);
[[noreturn]] void throw_invalid_value(const nlohmann::json& value, std::string_view expected);

// Reading one value as T. Records specialise JsonRead next to their definition.
template <class T>
struct JsonRead;

template <class T>
T read_json(const nlohmann::json& value) {
  return JsonRead<T>::read(value);
}

template <>
struct JsonRead<std::string> {
  static std::string read(const nlohmann::json& value);
};

template <>
struct JsonRead<bool> {
  static bool read(const nlohmann::json& value);
};

template <>
struct JsonRead<std::uint64_t> {
  static std::uint64_t read(const nlohmann::json& value);
};

template <>
struct JsonRead<std::uint32_t> {
  static std::uint32_t read(const nlohmann::json& value);
};

template <class T>
struct JsonRead<std::optional<T>> {
  static std::optional<T> read(const nlohmann::json& value) {
    if (value.is_null()) return std::nullopt;
    return read_json<T>(value);
  }
};

template <class T>
struct JsonRead<std::vector<T>> {
  static std::vector<T> read(const nlohmann::json& value) {
    if (!value.is_array()) throw_invalid_type(value, "a sequence");
    std::vector<T> out;
    out.reserve(value.size());
    for (const auto& element : value) out.push_back(read_json<T>(element));
    return out;
  }
};

// Reading a record's field: a missing key gives "missing field `{key}`".
template <class T>
T read_field(const nlohmann::json& object, std::string_view key) {
  auto it = object.find(key);
  if (it == object.end()) throw JsonReadError("missing field `" + std::string(key) + "`");
  return read_json<T>(*it);
}

// An optional field: missing or null is none.
template <class T>
std::optional<T> read_optional_field(const nlohmann::json& object, std::string_view key) {
  auto it = object.find(key);
  if (it == object.end()) return std::nullopt;
  return read_json<std::optional<T>>(*it);
}

}  // namespace halvicor
