#pragma once

#include <asio/awaitable.hpp>
#include <asio/ip/udp.hpp>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app/runtime.hpp"
#include "base/result.hpp"
#include "probe/probe_reporter.hpp"
#include "probe/probe_result.hpp"
#include "tunnel_config/wg_config.hpp"

namespace halvicor::probe {

struct EndpointProbe {
  std::optional<ProbeReporter> reporter;
  std::chrono::nanoseconds budget{};  // for the two handshake attempts on one address
  std::string private_key;
  std::string public_key;
  std::string endpoint;
  std::optional<std::string> preshared_key;
  std::optional<std::string> tunnel_ip;  // set only when the route carries all traffic
  std::optional<tunnel::AmneziaConfig> junk;
};

struct ProbeMeasurement {
  std::optional<std::chrono::nanoseconds> handshake;
  std::optional<std::chrono::nanoseconds> echo_rtt;
  std::optional<double> loss;
  ProbeStatus status = ProbeStatus::handshake_timeout;
};

// Junk, a real WireGuard handshake on the endpoint's addresses one after
// another, and the echo test behind the first completed handshake. Fails with
// a text for anything but running out of time.
asio::awaitable<Result<ProbeMeasurement>> probe_endpoint(Runtime& runtime, EndpointProbe probe);

// The same on addresses already resolved and ordered.
asio::awaitable<Result<ProbeMeasurement>> probe_addresses(EndpointProbe probe,
                                                          std::vector<asio::ip::udp::endpoint> addresses);

}  // namespace halvicor::probe
