/*
 * Finds out whether a newer release is offered for this platform. Endpoints are tried in order
 * until one yields a readable manifest, and that manifest alone decides the answer. A check that
 * finds nothing to install succeeds with an empty optional; failure means that no manifest could
 * be read. Each outcome but the final failure is written to the core log on the way.
 */
#include "update/update_check.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "facilities/outside_address.hpp"
#include "log/core_log.hpp"
#include "update/release_version.hpp"

namespace halvicor::update {
namespace {

// A manifest is a few hundred bytes; anything near this size is not one.
constexpr std::size_t kManifestLimit = 1024 * 1024;
// Nor does one take minutes to arrive; the next endpoint is tried instead.
constexpr std::chrono::seconds kManifestDeadline{60};

Result<UpdateManifest> fetch_one(const std::string& endpoint, const UpdateSource& source) {
  using Reply = Result<UpdateManifest>;
  facilities::HttpRequest request;
  request.url = endpoint;
  auto options = source.http;
  // The size limit replaces the source's own, while the timeout is only ever shortened: 30 seconds
  // stay 30, 300 become 60.
  options.max_body_bytes = kManifestLimit;
  options.overall_timeout = std::min(options.overall_timeout, kManifestDeadline);
  // Fills the cancellation parameter with a flag that nothing sets, so the request runs until it
  // finishes, fails or times out.
  const std::atomic<bool> never_cancelled{false};
  auto answer = facilities::perform_http(std::move(request), never_cancelled, https_only, options);
  if (!answer.ok()) return Reply::failure(answer.error());
  auto status = answer.value().status;
  // A redirect status that reaches this point counts as a failure too.
  if (status < 200 || status > 299)
    return Reply::failure(fmt::format("{} answered {}", facilities::address_for_log(endpoint), status));
  return read_update_manifest(answer.value().body, source.platform);
}

}  // namespace

bool https_only(const std::string& url) {
  return facilities::read_outside_address(url, facilities::WebSchemes::https).ok();
}

Result<UpdateManifest> fetch_update_manifest(const UpdateSource& source) {
  // Stays as the reason only when the endpoint list is empty; otherwise the last endpoint's error
  // is reported.
  std::string reason = "no update address is configured";
  for (const auto& endpoint : source.endpoints) {
    auto manifest = fetch_one(endpoint, source);
    // The first readable manifest ends the search, even if it has no package for this platform or
    // an old version.
    if (manifest.ok()) {
      append_core_log(fmt::format("updater: manifest from {}: version {}", facilities::address_for_log(endpoint),
                                  manifest.value().version));
      return manifest;
    }
    reason = manifest.error();
    append_core_log(fmt::format("updater: passing over {}: {}", facilities::address_for_log(endpoint), reason));
  }
  return Result<UpdateManifest>::failure(fmt::format("could not read the update manifest: {}", reason));
}

Result<std::optional<AvailableUpdate>> check_for_update(const UpdateSource& source,
                                                        const std::string& running_version) {
  using Reply = Result<std::optional<AvailableUpdate>>;
  auto manifest = fetch_update_manifest(source);
  if (!manifest.ok()) return Reply::failure(manifest.error());
  auto& found = manifest.value();
  // Must come before the package is dereferenced below.
  if (!found.package) {
    append_core_log(fmt::format("updater: version {} has no package for {}", found.version, source.platform));
    return std::optional<AvailableUpdate>();
  }
  if (!is_newer_release(found.version, running_version)) {
    append_core_log(fmt::format("updater: version {} is not newer than {}", found.version, running_version));
    return std::optional<AvailableUpdate>();
  }
  append_core_log(fmt::format("updater: version {} is available", found.version));
  // The manifest is local and not used again, so its parts can be moved out; the log line above
  // has already read the version.
  return std::optional<AvailableUpdate>(
      AvailableUpdate{found.version, std::move(found.notes), std::move(found.date), std::move(*found.package)});
}

}  // namespace halvicor::update
