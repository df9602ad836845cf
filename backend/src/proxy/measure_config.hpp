#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace halvicor::proxy {

// The measurement configuration with the reserved port put on its first
// inbound tagged "socks", as compact JSON text; or the text of its fault.
Result<std::string> prepare_measure_config(std::string_view config_json, std::uint16_t port);

}  // namespace halvicor::proxy
