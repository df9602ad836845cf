#pragma once

#include <asio/io_context.hpp>
#include <cstdint>
#include <optional>

#include "proxy_inbounds.hpp"

namespace standin {

// On a user's machine a connected core carries whatever the system sends
// through the virtual adapter or the system proxy; on a test machine nothing
// does. Given HALVICOR_XRAY_SYSTEM_TRAFFIC (bytes a second), the stand-in
// counts such traffic itself under the counted outbound, so that a program
// connected through it sees traffic flow.
std::optional<std::uint64_t> system_traffic_rate();

// Adds `bytes_per_second` a second to the downlink and a quarter of it to the
// uplink, in small steps, for as long as `io` runs.
void generate_system_traffic(asio::io_context& io, Traffic& traffic, std::uint64_t bytes_per_second);

}  // namespace standin
