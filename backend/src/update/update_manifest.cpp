/*
 * Turns the text of an update manifest into an UpdateManifest for one system, or into a failure
 * text. The field readers report a bad field by throwing JsonReadError; read_update_manifest
 * catches that and checks the package address afterwards, so its caller gets a Result for a
 * malformed manifest.
 */
#include "update/update_manifest.hpp"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "app/json_read.hpp"
#include "base/outside_text.hpp"
#include "facilities/outside_address.hpp"
#include "update/release_version.hpp"

namespace halvicor::update {
namespace {

using nlohmann::json;

UpdateManifest read_manifest(const json& document, std::string_view platform) {
  if (!document.is_object()) throw_invalid_type(document, "a map");
  UpdateManifest manifest;
  manifest.version = read_field<std::string>(document, "version");
  // Checked before the platforms are looked at, so a malformed version fails the manifest even
  // when it has no package for this system.
  if (!parse_release_version(manifest.version)) {
    throw JsonReadError(fmt::format("version \"{}\" is not major.minor.patch", shown_outside_text(manifest.version)));
  }
  manifest.notes = read_optional_field<std::string>(document, "notes");
  manifest.date = read_optional_field<std::string>(document, "date");
  auto platforms = document.find("platforms");
  if (platforms == document.end() || !platforms->is_object()) throw JsonReadError("missing field `platforms`");
  auto entry = platforms->find(platform);
  // A release without a package for this system is no error: version, notes and date are returned
  // and `package` stays empty.
  if (entry == platforms->end()) return manifest;
  if (!entry->is_object()) throw_invalid_type(*entry, "a map");
  manifest.package = PackageEntry{read_field<std::string>(*entry, "url"),
                                  read_optional_field<std::string>(*entry, "signature").value_or("")};
  return manifest;
}

}  // namespace

Result<UpdateManifest> read_update_manifest(std::string_view text, std::string_view platform) {
  using Reply = Result<UpdateManifest>;
  // The last argument turns parse exceptions off; bad text gives a discarded value instead, tested
  // on the next line.
  auto document = json::parse(text, nullptr, false);
  if (document.is_discarded()) return Reply::failure("the update manifest is not valid: it is not JSON");
  UpdateManifest manifest;
  try {
    manifest = read_manifest(document, platform);
  } catch (const JsonReadError& e) {
    return Reply::failure(fmt::format("the update manifest is not valid: {}", e.what()));
  }
  if (manifest.package) {
    auto address = facilities::read_outside_address(manifest.package->url, facilities::WebSchemes::https);
    if (!address.ok()) {
      return Reply::failure(fmt::format("the update package address {}: {}", address.error(),
                                        facilities::address_for_log(manifest.package->url)));
    }
  }
  return manifest;
}

}  // namespace halvicor::update
