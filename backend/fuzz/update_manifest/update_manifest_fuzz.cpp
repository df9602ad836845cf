// The update manifest's reader on any text: it answers a manifest or a failure
// text, never throws, and a package it lets through has an address the
// download may use, shown without a user part, query or fragment. A failure
// text is one short line, whatever the manifest's fields hold: the check logs
// it and hands it to the page.
#include "base/outside_text.hpp"
#include "base/utf8_text.hpp"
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
  if (halvicor::holds_control_characters(shown)) fail("a control character is shown");
  // A long address is shown cut, and what is left need not read.
  if (shown.ends_with("…")) return;
  if (!facilities::read_outside_address(shown, facilities::WebSchemes::https).ok()) {
    fail("the shown form of an accepted address does not read as one");
  }
}

// Room for the reader's own words around at most two quoted texts.
constexpr std::size_t kShortReason = 3 * halvicor::kShownOutsideTextLimit;

void check_reason(std::string_view reason) {
  if (!reason.starts_with("the update ")) fail("a failure text from outside the reader");
  if (halvicor::holds_control_characters(reason)) fail("a failure text that is not one line of text");
  std::size_t characters = 0;
  for (std::size_t pos = 0; pos < reason.size(); pos += halvicor::decode_utf8_at(reason, pos).length) ++characters;
  if (characters > kShortReason) fail("a long failure text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto manifest = halvicor::update::read_update_manifest(halvicor::fuzz::as_text({data, size}), "windows-x86_64");
  if (!manifest.ok()) {
    check_reason(manifest.error());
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
