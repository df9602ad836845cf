#pragma once

#include <chrono>
#include <string>

#include "app/app_handle.hpp"

namespace halvicor::probe {

// Sends the one interim "probe-result" of a target, right after its handshake.
struct ProbeReporter {
  AppHandle* app = nullptr;
  std::string scan_id;
  std::string key;
  bool has_tunnel_ip = false;

  // handshakeMs and rttMs set, dataMs and loss null; DATA_PLANE_PENDING when an
  // echo test follows, else COMPLETE.
  void report_handshake(std::chrono::nanoseconds handshake) const;
};

}  // namespace halvicor::probe
