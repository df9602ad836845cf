/*
 * Reduces a JSON core configuration to the inbounds to serve, whether system traffic would arrive,
 * and the outbound to count. Missing or mistyped sections are passed over; only broken JSON, a
 * non-object root or a bad port on a served inbound throws.
 */
#include "core_config.hpp"

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace standin {
namespace {

using nlohmann::json;

// A missing key and a value that is not a string both read as empty.
std::string text_at(const json& object, const char* key) {
  auto found = object.find(key);
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

std::uint16_t port_of(const json& inbound) {
  auto found = inbound.find("port");
  if (found == inbound.end()) return 0;
  // Negative numbers, fractions and quoted ports such as "1080" fail the first test, 70000 the
  // second. A missing port has already returned 0.
  if (!found->is_number_unsigned() || found->get<std::uint64_t>() > 65535) {
    throw std::runtime_error("inbound port is not a port number: " + found->dump());
  }
  return static_cast<std::uint16_t>(found->get<std::uint64_t>());
}

}  // namespace

CoreConfig read_core_config(std::string_view text) {
  json config = json::parse(text);  // throws with the parser's reason
  if (!config.is_object()) throw std::runtime_error("config is not a JSON object");

  CoreConfig result;
  std::string api_tag = "api";
  if (auto api = config.find("api"); api != config.end() && api->is_object()) {
    // An absent or empty tag keeps the default "api".
    if (auto tag = text_at(*api, "tag"); !tag.empty()) api_tag = tag;
  }
  if (auto inbounds = config.find("inbounds"); inbounds != config.end() && inbounds->is_array()) {
    for (const auto& inbound : *inbounds) {
      if (!inbound.is_object()) continue;
      auto protocol = text_at(inbound, "protocol");
      // "tun" only sets this flag; "http" is also served below.
      if (protocol == "tun" || protocol == "http") result.takes_system_traffic = true;
      if (protocol == "socks") {
        result.inbounds.push_back({InboundKind::socks, port_of(inbound)});
      } else if (protocol == "http") {
        result.inbounds.push_back({InboundKind::http, port_of(inbound)});
      } else if (protocol == "dokodemo-door" && text_at(inbound, "tag") == api_tag) {
        result.inbounds.push_back({InboundKind::stats_api, port_of(inbound)});
      }
    }
  }
  if (auto outbounds = config.find("outbounds"); outbounds != config.end() && outbounds->is_array()) {
    for (const auto& outbound : *outbounds) {
      if (outbound.is_object() && text_at(outbound, "tag") == "proxy") result.counted_outbound = "proxy";
    }
    // Tags "direct", "proxy" give "proxy"; "direct", "block" give "direct". An untagged first
    // outbound leaves the name empty.
    if (result.counted_outbound.empty() && !outbounds->empty() && outbounds->front().is_object()) {
      result.counted_outbound = text_at(outbounds->front(), "tag");
    }
  }
  return result;
}

}  // namespace standin
