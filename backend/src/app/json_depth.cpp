#include "app/json_depth.hpp"

#include <fmt/format.h>

#include <vector>

#include "app/ordered_json_builder.hpp"

namespace halvicor {

using nlohmann::json;

std::string too_deep_text() { return fmt::format("nested deeper than {} levels", kMaxJsonDepth); }

bool nests_too_deep(const json& value) {
  struct Open {
    json::const_iterator next;
    json::const_iterator end;
  };
  std::vector<Open> open;
  auto enter = [&open](const json& v) {
    if (v.is_structured()) open.push_back({v.cbegin(), v.cend()});
    return open.size() > kMaxJsonDepth;
  };
  if (enter(value)) return true;
  while (!open.empty()) {
    if (open.back().next == open.back().end) {
      open.pop_back();
      continue;
    }
    const json& child = *open.back().next++;
    if (enter(child)) return true;
  }
  return false;
}

json parse_json_within_depth(std::string_view text) {
  // `depth` counts the arrays and objects around the one that starts.
  json::parser_callback_t watch = [](int depth, json::parse_event_t event, json&) {
    bool opens = event == json::parse_event_t::object_start || event == json::parse_event_t::array_start;
    if (opens && static_cast<std::size_t>(depth) >= kMaxJsonDepth) throw JsonTooDeep();
    return true;
  };
  return json::parse(text, watch);
}

nlohmann::ordered_json parse_ordered_json_within_depth(std::string_view text) {
  // Not the library's reader with the callback above: it looks up every key
  // of an ordered object as it inserts it, in time quadratic in the keys.
  nlohmann::ordered_json value;
  OrderedJsonBuilder builder(value);
  nlohmann::ordered_json::sax_parse(text, &builder);
  return value;
}

}  // namespace halvicor
