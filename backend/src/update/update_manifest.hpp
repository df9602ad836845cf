#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace halvicor::update {

// One system's package: where it is downloaded from, and its minisign
// signature (the Base64 text of the signature file; empty when unsigned).
struct PackageEntry {
  std::string url;
  std::string signature;
};

// What an update manifest says for this system. The format is given in the
// README ("Self-update"):
//   {"version": "1.2.7", "notes": "...", "date": "2025-06-01T12:00:00Z",
//    "platforms": {"windows-x86_64": {"url": "https://...", "signature": "..."}}}
struct UpdateManifest {
  std::string version;
  std::optional<std::string> notes;
  std::optional<std::string> date;
  std::optional<PackageEntry> package;  // none when the release has nothing for `platform`
};

// Reads a manifest's text for the system called `platform`. Fails with
// "the update manifest is not valid: {why}" when it is not JSON, its version
// is not "major.minor.patch", or a field has the wrong type, and with "the
// update package address {why}: {address}" for a package address that is not
// https, has no host or carries a user name or password (the reasons of
// read_outside_address; the address as logs show it).
Result<UpdateManifest> read_update_manifest(std::string_view text, std::string_view platform);

}  // namespace halvicor::update
