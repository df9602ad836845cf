#pragma once

#include <future>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "tunnel/sdk_discovery.hpp"
#include "tunnel/tunnel_records.hpp"

namespace halvicor::tunnel {

// What sdk_status needs of the shared state, copied out under its lock: the
// version and the file-system probes are then read without holding it.
struct SdkStatusFacts {
  struct Loaded {
    std::string path;
    std::shared_future<std::string> version;
  };
  std::optional<Loaded> loaded;
  std::string sdk_error;
};

SdkStatusFacts sdk_status_facts(const TunnelRecords& records);

// The reply of sdk_status: {installed, version, path, error, outdated, mock,
// installerAvailable, arch}. Probes the file system; changes nothing.
nlohmann::ordered_json sdk_status_reply(const SdkStatusFacts& facts, const SdkSearchPlaces& places);

}  // namespace halvicor::tunnel
