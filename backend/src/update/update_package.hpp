#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

#include "base/result.hpp"
#include "facilities/http_client.hpp"
#include "platform/held_file.hpp"
#include "update/minisign.hpp"
#include "update/update_check.hpp"

namespace halvicor::update {

// What the page is told while a package downloads: once the server's answer
// is in, its announced length (none without one), then each piece's size.
struct DownloadProgress {
  std::function<void(std::optional<std::uint64_t> content_length)> started;
  std::function<void(std::uint64_t chunk_length)> piece;
};

// How long one package download may take in all, redirects included, however
// steadily the server sends: 256 MiB at about 1 Mbit/s. A server that sends
// a trickle just fast enough to pass the stall limit is cut off here, and the
// next attempt can start.
inline constexpr std::chrono::seconds kPackageDeadline = std::chrono::minutes(40);

// Where a package is held while it is checked and run: a name of its own in
// the temporary folder.
std::filesystem::path update_package_path();

// Downloads the package of `update` (https only, redirects included), writes
// it as a new file and verifies its minisign signature with `key` over the
// bytes read back through the held handle. Before anything is downloaded the
// signature is read and its trusted comment checked (read_release_signature):
// a package whose signature does not name this newer release is not fetched.
// One that does not verify is deleted. The file stays held, and so unchanged,
// until it is run. Blocking.
Result<platform::HeldFile> fetch_verified_package(const AvailableUpdate& update, const MinisignKey& key,
                                                  std::string_view running_version, const facilities::HttpOptions& http,
                                                  const DownloadProgress& progress);

// Runs a verified package as the system runs installers (on Windows the
// installer with its own window and in its default mode; elsewhere the file
// as a child program), waits for it to end and deletes it. Fails with
// "the update installer exited with code {}" (-1: it could not be started).
// Blocking.
Result<Unit> run_update_package(platform::HeldFile package);

}  // namespace halvicor::update
