#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "facilities/http_client.hpp"
#include "update/update_manifest.hpp"

namespace halvicor::update {

// Where updates come from: the manifest addresses in the order they are
// tried, the system's name in a manifest, and the HTTP settings (limits, and
// in test builds the test CA) for the manifests and the packages.
struct UpdateSource {
  std::vector<std::string> endpoints;
  std::string platform;
  facilities::HttpOptions http;
};

// A release newer than the running program, with this system's package.
struct AvailableUpdate {
  std::string version;
  std::optional<std::string> notes;
  std::optional<std::string> date;
  PackageEntry package;
};

// Only https addresses with a host and without user name or password are
// followed, also on redirects.
bool https_only(const std::string& url);

// The manifest of the first endpoint, in order, that answers 2xx with a valid
// one; every endpoint passed over is logged with its reason. When none does,
// fails with "could not read the update manifest: {the last endpoint's reason}".
Result<UpdateManifest> fetch_update_manifest(const UpdateSource& source);

// Asks the manifests for a release strictly newer than `running_version` that
// has a package for this system; none when there is no such release.
// Blocking.
Result<std::optional<AvailableUpdate>> check_for_update(const UpdateSource& source, const std::string& running_version);

}  // namespace halvicor::update
