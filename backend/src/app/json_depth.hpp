#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

namespace halvicor {

// How many levels of arrays and objects a JSON value from the page may nest.
// Values are copied, compared and written out recursively, so a deeper one
// could use up the stack of the thread that handles it; nothing the page sends
// comes near this.
inline constexpr std::size_t kMaxJsonDepth = 128;

// "nested deeper than 128 levels": why such a value is refused.
std::string too_deep_text();

// Nesting beyond kMaxJsonDepth met while parsing.
class JsonTooDeep : public std::runtime_error {
 public:
  JsonTooDeep() : std::runtime_error(too_deep_text()) {}
};

// Whether `value` nests arrays and objects more than kMaxJsonDepth levels
// deep (a scalar is level 0, [] level 1). Walks without recursion.
bool nests_too_deep(const nlohmann::json& value);

// Parses JSON text as nlohmann::json::parse does (throwing its exceptions),
// but throws JsonTooDeep as soon as the nesting passes kMaxJsonDepth, before a
// deeper value is built.
nlohmann::json parse_json_within_depth(std::string_view text);

// The same, keeping the keys of each object in their written order (a key
// written twice at its first place with its last value), in time linear in
// the text.
nlohmann::ordered_json parse_ordered_json_within_depth(std::string_view text);

}  // namespace halvicor
