#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace halvicor::facilities {

// Whether `chain` (DER certificates, the server's own first) leads to the
// certificate authority in the PEM file `ca_file` alone, with no other root,
// and names `host` (a host name or an IP address) for a TLS server. A build
// with test hooks lets the web engine trust the account-service stand-in's
// authority through this check and nothing wider.
bool chain_issued_by(const std::vector<std::string>& chain, const std::filesystem::path& ca_file,
                     const std::string& host);

}  // namespace halvicor::facilities
