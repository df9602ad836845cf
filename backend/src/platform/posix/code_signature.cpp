/*
 * Runs osslsigncode on the held file with its streams on the null device, and reports trust only
 * when the tool exits with 0. A tool that cannot be started or waited for counts as no trust.
 */
#include "platform/code_signature.hpp"

#include <cstdlib>
#include <string>

#include "platform/child_process.hpp"

namespace halvicor::platform {
namespace {

constexpr const char* kVerifier = "/usr/bin/osslsigncode";
constexpr const char* kRootsSetting = "HALVICOR_CODE_SIGNING_ROOTS";
constexpr const char* kSystemRoots = "/etc/ssl/certs/ca-certificates.crt";

// A variable set to an empty text counts as unset.
std::string trusted_roots() {
  const char* named = std::getenv(kRootsSetting);
  return named != nullptr && *named != '\0' ? named : kSystemRoots;
}

}  // namespace

bool code_signature_trusted(const HeldFile& file) {
  auto roots = trusted_roots();
  ChildStreams quiet{ChildStream::null_device, ChildStream::null_device, ChildStream::null_device};
  auto verifier = ChildProcess::start(
      kVerifier, {"verify", "-CAfile", roots, "-TSA-CAfile", roots, "-ignore-crl", "-in", file.held_path().string()},
      quiet);
  if (!verifier.ok()) return false;
  auto exit_code = verifier.value().wait();
  return exit_code.ok() && exit_code.value() == 0;
}

}  // namespace halvicor::platform
