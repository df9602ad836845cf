#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace halvicor::tunnel {

// Where the SDK installer comes from, and the word the log uses for that:
// "api" for an address the account service named, "brand" for the built-in one.
struct InstallerAddress {
  std::string url;
  std::string_view source;
};

// The built-in address: the installer's file on the provider's download server
// (a build setting), over HTTPS.
std::string builtin_installer_address();

// The given address without Unicode white space at its ends; the built-in one
// when none is given or nothing is left.
InstallerAddress choose_installer_address(const std::optional<std::string>& url);

}  // namespace halvicor::tunnel
