/*
 * Takes one target from configuration text to final result. The text is parsed and wiped, its
 * settings become an endpoint probe, and that probe races against an overall deadline. The outcome
 * fills a result that starts out as setup_failed, which is then emitted and returned. A text that
 * does not parse returns that starting result early, without an event.
 */
#include "probe/run_probe_task.hpp"

#include <fmt/format.h>

#include <asio/experimental/awaitable_operators.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include "app/event_names.gen.hpp"
#include "base/utf8_text.hpp"
#include "log/core_log.hpp"
#include "probe/probe_endpoint.hpp"
#include "probe/udp_io.hpp"
#include "probe/wireguard/secret.hpp"
#include "tunnel_config/tunnel_settings.hpp"
#include "tunnel_config/wg_config.hpp"

namespace halvicor::probe {
namespace {

using namespace asio::experimental::awaitable_operators;

std::optional<double> ms_of(const std::optional<std::chrono::nanoseconds>& duration) {
  if (!duration) return std::nullopt;
  return duration_ms(*duration);
}

// Whichever side finishes first cancels the other. If the timer wins, the probe is abandoned and
// reported as a failure; a limit of 30 s gives "probe did not finish within 30000 ms".
asio::awaitable<Result<ProbeMeasurement>> probe_within(Runtime& runtime, EndpointProbe probe,
                                                       std::chrono::steady_clock::duration limit) {
  asio::steady_timer deadline(co_await asio::this_coro::executor, limit);
  auto first = co_await (probe_endpoint(runtime, std::move(probe)) || deadline.async_wait(asio::use_awaitable));
  // Index 0 is the probe's side of the race, so its own success or failure passes through
  // unchanged.
  if (first.index() == 0) co_return std::get<0>(std::move(first));
  co_return Result<ProbeMeasurement>::failure(fmt::format(
      "probe did not finish within {} ms", std::chrono::duration_cast<std::chrono::milliseconds>(limit).count()));
}

asio::awaitable<ProbeResult> run_probe_task_here(AppHandle& app, Runtime& runtime, std::string scan_id,
                                                 ProbeTarget target, std::optional<tunnel::JunkConfig> junk,
                                                 std::chrono::steady_clock::duration deadline) {
  // The early return and the failure branch below rely on this starting state and set nothing
  // themselves.
  ProbeResult result{
      scan_id, target.key, std::nullopt, std::nullopt, std::nullopt, std::nullopt, ProbeStatus::setup_failed};
  auto parsed = tunnel::parse_wg_config(target.config_text);
  // The text contains the private key, so it is wiped before the parse result is checked, which
  // covers rejected texts too.
  wireguard::wipe(target.config_text);
  if (!parsed.ok()) {
    append_core_log(fmt::format("probe: {} config rejected: {}", target.key, parsed.error()));
    co_return result;
  }
  tunnel::TunnelConfig& config = parsed.value();

  EndpointProbe probe;
  probe.junk = tunnel::merge_junk_settings(junk.value_or(tunnel::JunkConfig{}), config.amnezia);
  // Whether this is set decides if an echo test follows the handshake. It must come before the
  // reporter is built, which copies that decision into its has_tunnel_ip.
  if (routes_all_traffic(config.peer.allowed_ips)) probe.tunnel_ip = tunnel::first_address_ip(config.interface.address);
  probe.reporter = ProbeReporter{&app, scan_id, target.key, probe.tunnel_ip.has_value()};
  probe.budget = kHandshakeBudget;
  probe.private_key = std::move(config.interface.private_key);
  // A moved-from string may still hold characters, so whatever stayed behind is wiped as well.
  wireguard::wipe(config.interface.private_key);
  probe.public_key = config.peer.public_key;
  probe.endpoint = config.peer.endpoint;
  probe.preshared_key = std::move(config.peer.preshared_key);

  auto outcome = co_await probe_within(runtime, std::move(probe), deadline);
  if (!outcome.ok()) {
    // The reason goes to the log only; the page sees the status setup_failed.
    append_core_log(fmt::format("probe: {} setup failed: {}", target.key, outcome.error()));
  } else {
    const ProbeMeasurement& m = outcome.value();
    // A handshake timeout also arrives here as a successful outcome, with empty times and its own
    // status.
    result.handshake_ms = ms_of(m.handshake);
    result.data_ms = ms_of(m.echo_rtt);
    // The echo time is preferred: a handshake of 80 ms and an echo of 25 ms give 25, while without
    // an echo the result is 80.
    result.rtt_ms = result.data_ms ? result.data_ms : result.handshake_ms;
    result.loss = m.loss;
    result.status = m.status;
  }
  // Emitted for failed and successful probes alike. When the handshake completed, it follows the
  // interim event for the same key.
  app.emit(events::probe_result, to_json(result));
  co_return result;
}

}  // namespace

bool routes_all_traffic(std::string_view allowed_ips) {
  for (std::string_view piece : tunnel::split_at_commas(allowed_ips)) {
    piece = trim_unicode(piece);
    if (piece == "0.0.0.0/0" || piece == "::/0") return true;
  }
  return false;
}

// The app and the runtime are held by reference and must outlive the task. The strand serves the
// deadline race here, while probe_endpoint makes another for its own receives.
asio::awaitable<ProbeResult> run_probe_task(AppHandle& app, Runtime& runtime, std::string scan_id, ProbeTarget target,
                                            std::optional<tunnel::JunkConfig> junk,
                                            std::chrono::steady_clock::duration deadline) {
  co_return co_await on_own_strand(
      run_probe_task_here(app, runtime, std::move(scan_id), std::move(target), std::move(junk), deadline));
}

}  // namespace halvicor::probe
