#include "facilities/outside_address.hpp"

#include <curl/curl.h>

#include <memory>
#include <optional>

#include "base/outside_text.hpp"

namespace halvicor::facilities {
namespace {

struct UrlCleanup {
  void operator()(CURLU* url) const noexcept { curl_url_cleanup(url); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlCleanup>;

constexpr std::string_view kNotAnAddress = "(not an address)";

// As the transfer reads an address, but without guessing a missing scheme:
// an address from outside names its own.
UrlHandle parse(std::string_view text) {
  UrlHandle url(curl_url());
  if (!url) return nullptr;
  // libcurl reads a C string; a NUL inside would end it early.
  if (text.find('\0') != std::string_view::npos) return nullptr;
  const std::string terminated(text);
  if (curl_url_set(url.get(), CURLUPART_URL, terminated.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
    return nullptr;
  }
  return url;
}

std::optional<std::string> part(CURLU* url, CURLUPart which) {
  char* text = nullptr;
  if (curl_url_get(url, which, &text, 0) != CURLUE_OK || text == nullptr) return std::nullopt;
  std::string copy(text);
  curl_free(text);
  return copy;
}

// The reader decodes a percent-encoded host ("0x%7f.1" holds a DEL), while
// the path and the rest stay encoded; a host that holds a control character
// names no server, and shown it would carry the character into a log line.
bool host_holds_control_characters(CURLU* url) {
  return holds_control_characters(part(url, CURLUPART_HOST).value_or(""));
}

std::string shown_form(CURLU* url) {
  for (CURLUPart hidden :
       {CURLUPART_USER, CURLUPART_PASSWORD, CURLUPART_OPTIONS, CURLUPART_QUERY, CURLUPART_FRAGMENT}) {
    curl_url_set(url, hidden, nullptr, 0);
  }
  auto shown = part(url, CURLUPART_URL);
  return shown ? shown_outside_text(*shown) : std::string(kNotAnAddress);
}

}  // namespace

Result<OutsideAddress> read_outside_address(std::string_view text, WebSchemes schemes) {
  using Reply = Result<OutsideAddress>;
  auto url = parse(text);
  if (!url) return Reply::failure("is not an address");
  auto scheme = part(url.get(), CURLUPART_SCHEME).value_or("");
  if (scheme != "https" && (schemes == WebSchemes::https || scheme != "http")) {
    return Reply::failure(schemes == WebSchemes::https ? "is not https" : "is not http or https");
  }
  if (part(url.get(), CURLUPART_HOST).value_or("").empty()) return Reply::failure("has no host");
  if (host_holds_control_characters(url.get())) return Reply::failure("has a control character in its host");
  if (part(url.get(), CURLUPART_USER) || part(url.get(), CURLUPART_PASSWORD)) {
    return Reply::failure("carries a user name or password");
  }
  return OutsideAddress{std::string(text), shown_form(url.get())};
}

std::string address_for_log(std::string_view text) {
  auto url = parse(text);
  return url && !host_holds_control_characters(url.get()) ? shown_form(url.get()) : std::string(kNotAnAddress);
}

}  // namespace halvicor::facilities
