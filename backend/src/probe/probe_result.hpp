#pragma once

#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace halvicor::probe {

enum class ProbeStatus { data_plane_pending, complete, data_plane_failed, handshake_timeout, setup_failed };

// "DATA_PLANE_PENDING", "COMPLETE", ...: how the page receives a status.
std::string_view to_string(ProbeStatus status) noexcept;

// One target's measurement: the payload of "probe-result" and an element of
// the reply of probe_routes. Times are milliseconds with fractions.
struct ProbeResult {
  std::string scan_id;
  std::string key;
  std::optional<double> handshake_ms;
  std::optional<double> data_ms;
  std::optional<double> rtt_ms;
  std::optional<double> loss;
  ProbeStatus status = ProbeStatus::setup_failed;
};

// Members in the order scanId, key, handshakeMs, dataMs, rttMs, loss, status; absent values are null.
nlohmann::ordered_json to_json(const ProbeResult& result);

// (whole seconds + nanoseconds / 1e9) * 1000.
double duration_ms(std::chrono::nanoseconds duration) noexcept;

}  // namespace halvicor::probe
