/*
 * Picks the address the SDK installer is fetched from, with a word for its source.
 */
#include "tunnel/installer_address.hpp"

#include "base/utf8_text.hpp"

#ifndef HALVICOR_SDK_DOWNLOAD_HOST
#error "HALVICOR_SDK_DOWNLOAD_HOST must name the provider's download server"
#endif

namespace halvicor::tunnel {

std::string builtin_installer_address() {
  return std::string("https://") + HALVICOR_SDK_DOWNLOAD_HOST +
         "/files/app/wire/wiresock-secure-connect-x64-3.4.8.1.exe";
}

InstallerAddress choose_installer_address(const std::optional<std::string>& url) {
  if (url) {
    auto trimmed = trim_unicode(*url);
    // Text that is only white space falls through to the built-in address, so the result's url is
    // never empty.
    if (!trimmed.empty()) return {std::string(trimmed), "api"};
  }
  return {builtin_installer_address(), "brand"};
}

}  // namespace halvicor::tunnel
