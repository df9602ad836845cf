#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>

#include "base/result.hpp"

namespace halvicor::proxy {

// The two counters of the outbound tagged "proxy".
struct XrayTraffic {
  std::uint64_t uplink = 0;
  std::uint64_t downlink = 0;
};

// Reads what `api statsquery` printed: {"stat": [{"name": ..., "value": ...}]}.
// A missing list is empty, a missing name empty, a missing value 0; other keys
// are ignored and a key given twice is an error. The last entry of a counter
// wins. Fails with the reader's text.
Result<XrayTraffic> read_xray_traffic(std::string_view output);

// A counter's value: a non-negative integer within 64 bits, or a string that
// spells one (digits after an optional "+"); anything else counts as 0.
std::uint64_t stat_value(const nlohmann::json& value);

}  // namespace halvicor::proxy
