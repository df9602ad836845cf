#pragma once

#include <fmt/format.h>

#include <optional>
#include <stdexcept>
#include <string_view>

#include "app/json_read.hpp"

namespace halvicor {

// A command argument that is missing or does not fit its type; the text is what
// the page receives.
class ArgError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline std::string invalid_args_text(std::string_view key, std::string_view command, std::string_view why) {
  return fmt::format("invalid args `{}` for command `{}`: {}", key, command, why);
}

template <class T>
T read_arg(const nlohmann::json& args, std::string_view key, std::string_view command) {
  auto it = args.is_object() ? args.find(key) : args.end();
  if (!args.is_object() || it == args.end()) {
    throw ArgError(invalid_args_text(key, command, fmt::format("command {} missing required key {}", command, key)));
  }
  try {
    return read_json<T>(*it);
  } catch (const JsonReadError& e) {
    throw ArgError(invalid_args_text(key, command, e.what()));
  }
}

// None when the key is missing or its value is null.
template <class T>
std::optional<T> read_optional_arg(const nlohmann::json& args, std::string_view key, std::string_view command) {
  if (!args.is_object()) return std::nullopt;
  auto it = args.find(key);
  if (it == args.end() || it->is_null()) return std::nullopt;
  try {
    return read_json<T>(*it);
  } catch (const JsonReadError& e) {
    throw ArgError(invalid_args_text(key, command, e.what()));
  }
}

}  // namespace halvicor
