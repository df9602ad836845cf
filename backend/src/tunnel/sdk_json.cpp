#include "tunnel/sdk_json.hpp"

#include <fmt/format.h>

#include <charconv>
#include <cmath>

namespace halvicor::tunnel {
namespace {

// The JSON writer prints doubles; going through the float's own shortest text
// keeps 0.1f from showing as 0.10000000149011612.
nlohmann::json loss_json(float loss) {
  if (!std::isfinite(loss)) return nullptr;
  const auto shortest = fmt::format("{}", loss);
  double value = loss;
  std::from_chars(shortest.data(), shortest.data() + shortest.size(), value);
  return value;
}

}  // namespace

nlohmann::ordered_json tunnel_stats_json(const sdk_abi::SdkTunnelState& state) {
  return {
      {"timeSinceLastHandshake", state.time_since_last_handshake},
      {"txBytes", state.tx_bytes},
      {"rxBytes", state.rx_bytes},
      {"estimatedLoss", loss_json(state.estimated_loss)},
      {"estimatedRtt", state.estimated_rtt},
  };
}

nlohmann::ordered_json sdk_event_json(const sdk_abi::SdkEventRecord& record) {
  return {{"event_type", record.event_type}, {"status", record.status}, {"data", record.data}};
}

}  // namespace halvicor::tunnel
