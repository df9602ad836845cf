#pragma once

#include <string>

#include "app/json_read.hpp"

namespace halvicor::probe {

// One route to measure: the page's key for it and its WireGuard configuration text.
struct ProbeTarget {
  std::string key;
  std::string config_text;
};

}  // namespace halvicor::probe

namespace halvicor {

template <>
struct JsonRead<probe::ProbeTarget> {
  static probe::ProbeTarget read(const nlohmann::json& value);
};

}  // namespace halvicor
