/*
 * Turns a probe result into the JSON that the page receives, with statuses as fixed texts and
 * times as fractional milliseconds.
 */
#include "probe/probe_result.hpp"

namespace halvicor::probe {

std::string_view to_string(ProbeStatus status) noexcept {
  switch (status) {
    case ProbeStatus::data_plane_pending:
      return "DATA_PLANE_PENDING";
    case ProbeStatus::complete:
      return "COMPLETE";
    case ProbeStatus::data_plane_failed:
      return "DATA_PLANE_FAILED";
    case ProbeStatus::handshake_timeout:
      return "HANDSHAKE_TIMEOUT";
    case ProbeStatus::setup_failed:
      return "SETUP_FAILED";
  }
  // Reached only by a value outside the enumerators; the switch has no default, so compilers can
  // warn when a new status is not handled.
  return "SETUP_FAILED";
}

nlohmann::ordered_json to_json(const ProbeResult& result) {
  auto number = [](const std::optional<double>& value) {
    // A default-constructed JSON value is null, so an absent number keeps its member in the
    // object.
    return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json();
  };
  nlohmann::ordered_json out;
  out["scanId"] = result.scan_id;
  out["key"] = result.key;
  out["handshakeMs"] = number(result.handshake_ms);
  out["dataMs"] = number(result.data_ms);
  out["rttMs"] = number(result.rtt_ms);
  out["loss"] = number(result.loss);
  out["status"] = std::string(to_string(result.status));
  return out;
}

double duration_ms(std::chrono::nanoseconds duration) noexcept {
  // For 1,234,567,890 ns this gives 1 s and 234,567,890 ns, then 1.23456789 * 1000 = 1234.56789
  // ms.
  auto seconds = std::chrono::duration_cast<std::chrono::seconds>(duration);
  auto nanos = (duration - seconds).count();
  return (static_cast<double>(seconds.count()) + static_cast<double>(nanos) / 1e9) * 1000.0;
}

}  // namespace halvicor::probe
