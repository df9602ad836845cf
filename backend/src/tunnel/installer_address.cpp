#include "tunnel/installer_address.hpp"

#include <algorithm>

#include "base/utf8_text.hpp"

#ifndef HALVICOR_SDK_DOWNLOAD_HOST
#error "HALVICOR_SDK_DOWNLOAD_HOST must name the provider's download server"
#endif

namespace halvicor::tunnel {
namespace {

// A letter, then letters, digits, "+", "-" or ".".
bool is_scheme(std::string_view text) {
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (text.empty() || !letter(text.front())) return false;
  return std::all_of(text.begin(), text.end(),
                     [&](char c) { return letter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'; });
}

}  // namespace

std::string builtin_installer_address() {
  return std::string("https://") + HALVICOR_SDK_DOWNLOAD_HOST +
         "/files/app/wire/wiresock-secure-connect-x64-3.4.8.1.exe";
}

InstallerAddress choose_installer_address(const std::optional<std::string>& url) {
  if (url) {
    auto trimmed = trim_unicode(*url);
    if (!trimmed.empty()) return {std::string(trimmed), "api"};
  }
  return {builtin_installer_address(), "brand"};
}

std::string installer_address_for_log(std::string_view url) {
  auto shown = url.substr(0, url.find_first_of("?#"));
  // The authority follows "scheme://" (or begins the text when there is no
  // scheme, which the download client then guesses) and ends at the next "/";
  // a user part ends at its last "@".
  std::size_t authority = 0;
  auto scheme_end = shown.find("://");
  if (scheme_end != std::string_view::npos && is_scheme(shown.substr(0, scheme_end))) authority = scheme_end + 3;
  auto path = shown.find('/', authority);
  auto at = shown.substr(0, path).rfind('@');
  if (at == std::string_view::npos || at < authority) return std::string(shown);
  return std::string(shown.substr(0, authority)) + std::string(shown.substr(at + 1));
}

}  // namespace halvicor::tunnel
