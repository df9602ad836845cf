#include "proxy/measure_config.hpp"

#include <nlohmann/json.hpp>

#include "app/json_depth.hpp"
#include "base/outside_text.hpp"

namespace halvicor::proxy {

namespace {

using Reply = Result<std::string>;

Reply put_port(nlohmann::ordered_json& config, std::uint16_t port) {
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
  return Reply::failure("measurement config has no socks inbound");
}

}  // namespace

Reply prepare_measure_config(std::string_view config_json, std::uint16_t port) {
  // Read with the depth limit of everything the page sends: the bridge judges
  // the command's arguments, not the configuration text inside them.
  // Ordered, so that the core gets its keys in the order the page wrote them.
  try {
    auto config = parse_ordered_json_within_depth(config_json);
    return put_port(config, port);
  } catch (const JsonTooDeep& e) {
    return Reply::failure(std::string("measurement config is not valid JSON: ") + e.what());
  } catch (const nlohmann::json::exception& e) {
    // A syntax fault, or a number beyond what a double holds (out_of_range);
    // the reader's text quotes the configuration where it stopped.
    return Reply::failure("measurement config is not valid JSON: " + shown_outside_text(e.what()));
  }
}

}  // namespace halvicor::proxy
