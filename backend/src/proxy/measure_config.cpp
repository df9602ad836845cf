#include "proxy/measure_config.hpp"

#include <nlohmann/json.hpp>

namespace halvicor::proxy {

Result<std::string> prepare_measure_config(std::string_view config_json, std::uint16_t port) {
  // Ordered, so that the core gets its keys in the order the page wrote them.
  nlohmann::ordered_json config;
  try {
    config = nlohmann::ordered_json::parse(config_json);
  } catch (const nlohmann::json::parse_error& e) {
    return Result<std::string>::failure(std::string("measurement config is not valid JSON: ") + e.what());
  }
  if (config.is_object()) {
    if (auto inbounds = config.find("inbounds"); inbounds != config.end() && inbounds->is_array()) {
      for (auto& inbound : *inbounds) {
        auto tag = inbound.is_object() ? inbound.find("tag") : inbound.end();
        if (tag != inbound.end() && tag->is_string() && tag->get_ref<const std::string&>() == "socks") {
          inbound["port"] = port;
          return config.dump();
        }
      }
    }
  }
  return Result<std::string>::failure("measurement config has no socks inbound");
}

}  // namespace halvicor::proxy
