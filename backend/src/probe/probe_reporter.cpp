/*
 * Builds and emits the interim result of a target, with the handshake time doubling as the
 * round-trip time because no echo time exists yet; without an app handle nothing is sent.
 */
#include "probe/probe_reporter.hpp"

#include "app/event_names.gen.hpp"
#include "probe/probe_result.hpp"

namespace halvicor::probe {

void ProbeReporter::report_handshake(std::chrono::nanoseconds handshake) const {
  const double ms = duration_ms(handshake);
  ProbeResult interim{scan_id,
                      key,
                      ms,
                      std::nullopt,
                      ms,
                      std::nullopt,
                      has_tunnel_ip ? ProbeStatus::data_plane_pending : ProbeStatus::complete};
  if (app != nullptr) app->emit(events::probe_result, to_json(interim));
}

}  // namespace halvicor::probe
