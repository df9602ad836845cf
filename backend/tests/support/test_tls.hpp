#pragma once

#include <filesystem>

namespace halvicor::testing {

// A certificate authority and a server certificate for 127.0.0.1 and
// localhost, made with the openssl tool in `folder` when a test starts (never
// kept in the repository).
struct TestTls {
  std::filesystem::path ca_cert;
  std::filesystem::path server_cert;
  std::filesystem::path server_key;
};

TestTls make_test_tls(const std::filesystem::path& folder);

}  // namespace halvicor::testing
