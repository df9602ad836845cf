#pragma once

// What a test asks of the stand-in SDK, read from the environment at each call
// so that a test may change it between calls:
//   HALVICOR_SDK_JOURNAL=<file>          one JSON line per call received
//   HALVICOR_SDK_RESULT_<export>=<n>     the result of that export (full name,
//                                         e.g. wgb_start_tunnel); 0 for
//                                         *_get_handle_ex gives a null handle
//   HALVICOR_SDK_STATE=h,tx,rx,loss,rtt  what get_tunnel_state returns ("nan" reads)
//   HALVICOR_SDK_STATE_FILE=<file>       the same from the file's first line, when
//                                         it can be read; wins over the above
//   HALVICOR_SDK_CALLBACK_AT=<export>    during that export, call back with
//   HALVICOR_SDK_LOG_TEXT=<bytes>        one log text, and/or
//   HALVICOR_SDK_EVENTS=t,s,d;t,s,d      these event records,
//   HALVICOR_SDK_CALLBACK_THREAD=caller  on the calling thread instead of a
//                                         thread of the stand-in's own

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tunnel/sdk_abi.hpp"

namespace halvicor::standin {

std::optional<std::string> script_text(const std::string& name);

// The scripted result of an export, or `fallback`.
std::int64_t scripted_result(std::string_view export_name, std::int64_t fallback);

std::optional<sdk_abi::SdkTunnelState> scripted_state();

// Calls the callbacks as scripted for this export; returns once they have all run.
void fire_scripted_callbacks(std::string_view export_name, sdk_abi::LogCallback log, sdk_abi::EventCallback event);

}  // namespace halvicor::standin
