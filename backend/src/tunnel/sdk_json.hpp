#pragma once

#include <nlohmann/json.hpp>

#include "tunnel/sdk_abi.hpp"

namespace halvicor::tunnel {

// TunnelStats: every field unchanged; a loss that is not finite becomes null,
// a finite one the shortest decimal that reads back as the same 32-bit value.
nlohmann::ordered_json tunnel_stats_json(const sdk_abi::SdkTunnelState& state);

// The payload of "wg://event": {event_type, status, data}.
nlohmann::ordered_json sdk_event_json(const sdk_abi::SdkEventRecord& record);

}  // namespace halvicor::tunnel
