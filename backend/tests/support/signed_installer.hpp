#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace halvicor::testing {

// A code-signing authority and a signer it certified, made with openssl for
// one test and written to `folder`. Nothing of it is kept after the test.
struct CodeSigningPki {
  explicit CodeSigningPki(const std::filesystem::path& folder);
  std::filesystem::path ca_file;
  std::filesystem::path signer_certificate;
  std::filesystem::path signer_key;
};

// A file that is both a PE image (enough for Authenticode to sign and check)
// and a script for /bin/sh: the shell skips the image's headers as a here-document
// and then runs `script` with the installer's arguments.
std::string script_installer_image(std::string_view script);

// `image` with an Authenticode signature by the pki's signer (osslsigncode).
std::string sign_image(const CodeSigningPki& pki, std::string_view image, const std::filesystem::path& folder);

// The signed image with one byte of its section changed.
std::string tamper(std::string signed_image);

}  // namespace halvicor::testing
