// The update manifest's reader on any text: it answers a manifest or a failure
// text, never throws, and a package it lets through has an address the
// download may use, shown without a user part, query or fragment.
#include "facilities/outside_address.hpp"
#include "fuzz_input.hpp"
#include "update/release_version.hpp"
#include "update/update_manifest.hpp"

namespace {

using halvicor::fuzz::fail;
namespace facilities = halvicor::facilities;

// What logs and errors show of a package address: no query or fragment, and
// read again, no user part either.
void check_shown(const std::string& url) {
  auto shown = facilities::address_for_log(url);
  if (shown.find_first_of("?#") != std::string::npos) fail("a query or fragment is shown");
  if (!facilities::read_outside_address(shown, facilities::WebSchemes::https).ok()) {
    fail("the shown form of an accepted address does not read as one");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto manifest = halvicor::update::read_update_manifest(halvicor::fuzz::as_text({data, size}), "windows-x86_64");
  if (!manifest.ok()) {
    if (!manifest.error().starts_with("the update ")) fail("a failure text from outside the reader");
    return 0;
  }
  if (!halvicor::update::parse_release_version(manifest.value().version)) fail("a version that does not read");
  if (const auto& package = manifest.value().package) {
    if (!facilities::read_outside_address(package->url, facilities::WebSchemes::https).ok()) {
      fail("a package address the download would refuse");
    }
    check_shown(package->url);
  }
  return 0;
}
