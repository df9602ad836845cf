/*
 * Turns the JSON printed by the core's statistics client into the uplink and downlink counts of
 * one outbound. The text is parsed strictly first, then the entries of "stat" are walked and the
 * two with matching names are picked out. Problems of structure are thrown as JsonReadError inside
 * and become a failed result at the single catch in read_xray_traffic. Missing fields are
 * tolerated and leave the counts at their defaults.
 */
#include "proxy/xray_stats.hpp"

#include <fmt/format.h>

#include <set>
#include <string>
#include <vector>

#include "app/json_read.hpp"
#include "base/outside_text.hpp"
#include "base/unsigned_decimal.hpp"

namespace halvicor::proxy {
namespace {

using nlohmann::json;

constexpr std::string_view kCountedOutbound = "proxy";

// For "uplink" this gives "outbound>>>proxy>>>traffic>>>uplink", which must equal the name in the
// output exactly.
std::string counter_name(std::string_view direction) {
  return fmt::format("outbound>>>{}>>>traffic>>>{}", kCountedOutbound, direction);
}

// The library keeps the last of two equal keys without a word; the reader
// refuses them instead.
json parse_refusing_duplicates(std::string_view text) {
  // One set of keys for each object still open, innermost last, so the same key may appear in two
  // different entries but not twice in one.
  std::vector<std::set<std::string>> open_objects;
  json::parser_callback_t watch = [&](int, json::parse_event_t event, json& parsed) {
    if (event == json::parse_event_t::object_start) {
      open_objects.emplace_back();
    } else if (event == json::parse_event_t::object_end) {
      open_objects.pop_back();
    } else if (event == json::parse_event_t::key && !open_objects.back().insert(parsed.get<std::string>()).second) {
      throw JsonReadError(fmt::format("duplicate field `{}`", shown_outside_text(parsed.get<std::string>())));
    }
    // Returning false would make the library drop the value from the result.
    return true;
  };
  try {
    return json::parse(text, watch);
  } catch (const json::exception& e) {
    // Malformed text, or a number too large for the library to hold ("1e400"),
    // without the library's "[json.exception.parse_error.N] " tag.
    std::string_view what = e.what();
    if (auto tag_end = what.find("] "); what.starts_with("[json.exception.") && tag_end != std::string_view::npos) {
      what.remove_prefix(tag_end + 2);
    }
    // It quotes the core's output where the reading stopped.
    throw JsonReadError(shown_outside_text(what));
  }
}

}  // namespace

// Accepts a counter as a JSON number or as decimal text, so 42 and "42" both give 42. Negative
// numbers, fractions, null and text that does not parse give 0 instead of an error.
std::uint64_t stat_value(const json& value) {
  if (value.is_number_unsigned()) return value.get<std::uint64_t>();
  if (value.is_string()) return parse_unsigned_decimal<std::uint64_t>(value.get_ref<const std::string&>()).value_or(0);
  return 0;
}

Result<XrayTraffic> read_xray_traffic(std::string_view output) {
  const auto uplink = counter_name("uplink");
  const auto downlink = counter_name("downlink");
  XrayTraffic traffic;
  try {
    const json reply = parse_refusing_duplicates(output);
    if (!reply.is_object()) throw_invalid_type(reply, "struct StatsReply");
    const auto stat = reply.find("stat");
    // Output without "stat" is a valid answer and returns the untouched counts.
    if (stat == reply.end()) return traffic;
    if (!stat->is_array()) throw_invalid_type(*stat, "a sequence");
    for (const auto& entry : *stat) {
      if (!entry.is_object()) throw_invalid_type(entry, "struct StatEntry");
      // An entry without a name gets the empty string, which matches neither counter and is passed
      // over.
      const auto name = entry.contains("name") ? read_json<std::string>(entry["name"]) : std::string();
      const auto value = entry.contains("value") ? stat_value(entry["value"]) : 0;
      if (name == uplink) {
        // The value is assigned, not added, so the last of several entries with the same name
        // counts.
        traffic.uplink = value;
      } else if (name == downlink) {
        traffic.downlink = value;
      }
    }
  } catch (const JsonReadError& e) {
    // Counts gathered before the error are dropped; the caller gets either a full reading or the
    // message.
    return Result<XrayTraffic>::failure(e.what());
  }
  return traffic;
}

}  // namespace halvicor::proxy
