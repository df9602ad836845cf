/*
 * Answers a status request in two stages. The first copies the loaded library's path and version
 * future out of the shared record; the second works from that copy alone, taking the version from
 * the future when a library is loaded and probing the candidate paths on disk when none is.
 */
#include "tunnel/sdk_status.hpp"

#include <system_error>

#include "base/utf8_text.hpp"
#include "platform/path_text.hpp"
#include "tunnel/sdk_version.hpp"

namespace halvicor::tunnel {
namespace {

// Any entry counts, a folder included; a probe that fails counts as nothing there.
std::string first_existing(const std::vector<std::filesystem::path>& candidates) {
  for (const auto& candidate : candidates) {
    std::error_code ec;
    if (std::filesystem::exists(candidate, ec)) return utf8_lossy(platform::path_text(candidate));
  }
  return {};
}

}  // namespace

SdkStatusFacts sdk_status_facts(const TunnelRecords& inner) {
  SdkStatusFacts facts;
  if (inner.sdk) facts.loaded = SdkStatusFacts::Loaded{inner.sdk->path(), inner.sdk->version()};
  facts.sdk_error = inner.sdk_error;
  return facts;
}

nlohmann::ordered_json sdk_status_reply(const SdkStatusFacts& facts, const SdkSearchPlaces& places) {
  const bool installed = facts.loaded.has_value();
  std::string version;
  std::string path;
  bool outdated = false;
  if (installed) {
    path = facts.loaded->path;
    // Blocks until the background read has finished; a blank result counts as outdated below.
    version = facts.loaded->version.get();
    outdated = sdk_version_outdated(version);
  } else {
    path = first_existing(sdk_status_candidates(places));
  }
  // With no library loaded, path is only where an entry was found, and outdated stays false.
  return {
      {"installed", installed},
      {"version", version},
      {"path", path},
      {"error", installed ? std::string() : facts.sdk_error},
      {"outdated", outdated},
      {"mock", false},
      {"installerAvailable", true},
      {"arch", "x64"},
  };
}

}  // namespace halvicor::tunnel
