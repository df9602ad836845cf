#pragma once

#include <nlohmann/json.hpp>

#include "app/sdk_state.hpp"
#include "tunnel/sdk_discovery.hpp"

namespace halvicor::tunnel {

// The reply of sdk_status: {installed, version, path, error, outdated, mock,
// installerAvailable, arch}. Probes the file system; changes nothing.
nlohmann::ordered_json sdk_status_reply(const SdkInner& inner, const SdkSearchPlaces& places);

}  // namespace halvicor::tunnel
