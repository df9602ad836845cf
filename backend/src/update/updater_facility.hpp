#pragma once

#include <string>
#include <vector>

#include "app/app_config.hpp"
#include "app/command_context.hpp"
#include "facilities/facility_host.hpp"
#include "update/update_check.hpp"

namespace halvicor::update {

struct UpdaterSettings {
  UpdateSource source;
  std::string public_key;  // the configured minisign public key (Base64 of its file)
  std::string running_version;
};

// From the generated configuration. Builds with test hooks take the manifest
// addresses (separated by blanks) from HALVICOR_TEST_UPDATER_ENDPOINTS, and
// have none without it, so that they never reach the brand's hosts; and the
// key from HALVICOR_TEST_UPDATER_PUBKEY instead, when that is set.
UpdaterSettings updater_settings(const AppConfig& config);

// The updater facility:
//   "updater|check" {} answers null, or {rid, version, currentVersion, body,
//     date} for a newer release, which is held under `rid`;
//   "updater|download" {rid, channel} downloads and verifies the held release's
//     package, which stays held, unchanged, for the install;
//   "updater|install" {rid} runs the downloaded package and waits for it;
//   "updater|download_and_install" {rid, channel} does both.
// While a package downloads, the events named by `channel` tell its progress:
// {event: "Started", data: {contentLength}} (the key absent when the server
// announces no length), {event: "Progress", data: {chunkLength}}, and
// {event: "Finished"} once it is downloaded and verified. Each operation
// answers null or fails with a text; one download or install runs at a time.
// The page restarts the program itself afterwards.
void register_updater_facility(facilities::FacilityHost& host, CommandContext& ctx, UpdaterSettings settings);

}  // namespace halvicor::update
