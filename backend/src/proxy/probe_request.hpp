#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace halvicor::proxy {

// What one timed request through a core came to.
struct ProbeOutcome {
  std::optional<std::uint64_t> elapsed_ms;  // set on success
  std::string error;                        // otherwise
};

// Sends one HTTPS GET of the connectivity-check address through the SOCKS5
// inbound on 127.0.0.1:`socks_port`, names resolved by the core, certificates
// verified, the whole request limited to `limit` (at least 1 ms). Any answer
// counts; the time runs from the send to the end of the body. Blocks.
//
// HALVICOR_MEASURE_URL replaces the check address and HALVICOR_MEASURE_CA_FILE
// names the certificate authorities to trust instead of the system's.
ProbeOutcome send_probe_request(std::uint16_t socks_port, std::chrono::nanoseconds limit);

// Whole milliseconds, any fraction dropped.
std::uint64_t whole_milliseconds(std::chrono::nanoseconds elapsed);

}  // namespace halvicor::proxy
