#pragma once

#include <string>
#include <string_view>

#include "base/result.hpp"

namespace halvicor::facilities {

// Which schemes an address may have.
enum class WebSchemes { https, http_or_https };

// An address that came from outside (a manifest, the account service, a
// redirect): the text as given, and as logs and errors may show it.
struct OutsideAddress {
  std::string url;
  std::string shown;
};

// Reads `text` with libcurl's own address reader, so that what is judged here
// is what the download client will use: an absolute address with one of
// `schemes`, a host without control characters, and no user name or
// password. Fails with the reason, as in "is not https", "is not an address",
// "has no host", "has a control character in its host" or "carries a user
// name or password".
Result<OutsideAddress> read_outside_address(std::string_view text, WebSchemes schemes);

// The address as a log line or an error text shows it: scheme, host, port and
// path only, so that a user part, password, query or fragment (which may carry
// access tokens) never appears, cut as shown_outside_text cuts; "(not an
// address)" for text that does not read as one or whose host holds a control
// character.
std::string address_for_log(std::string_view text);

}  // namespace halvicor::facilities
