/*
 * Builds two separate certificate authorities in a temporary folder and asks whether a chain of
 * DER certificates is accepted for a host under a given authority file. The PEM files are turned
 * into DER first, because the chain is passed as raw bytes while the authority is passed as a
 * path. Each table row then varies the chain, the authority file or the host, and expects a plain
 * yes or no.
 */
#include "facilities/authority_chain.hpp"

#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdio>
#include <memory>

#include "support/https_server.hpp"
#include "support/temp_folder.hpp"

namespace halvicor::facilities {
namespace {

// The DER bytes of the first certificate of a PEM file.
std::string der_of(const std::filesystem::path& pem) {
  std::unique_ptr<BIO, decltype(&BIO_free)> file(BIO_new_file(pem.c_str(), "r"), BIO_free);
  std::unique_ptr<X509, decltype(&X509_free)> certificate(PEM_read_bio_X509(file.get(), nullptr, nullptr, nullptr),
                                                          X509_free);
  // Must be null on entry: i2d_X509 then allocates the buffer itself and stores its address here.
  // The bytes are copied into the string before OPENSSL_free releases them.
  unsigned char* bytes = nullptr;
  const int size = i2d_X509(certificate.get(), &bytes);
  std::string der(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
  OPENSSL_free(bytes);
  return der;
}

// Makes the folder before handing out its path; one that exists already is no error. Separate
// names keep the files of the two authorities apart.
std::filesystem::path folder_in(const std::filesystem::path& parent, const char* name) {
  std::filesystem::create_directories(parent / name);
  return parent / name;
}

// Only a server certificate of the trusted authority, for the host asked for,
// passes: another authority's server, another host, the authority's own
// certificate standing as a server's, and anything unreadable fail.
TEST(AuthorityChain, PassesOnlyTheAuthoritysServerForItsHost) {
  testing::TempFolder folder;
  const testing::TestPki trusted(folder_in(folder.path(), "trusted"));
  const testing::TestPki stranger(folder_in(folder.path(), "stranger"));
  const auto server = der_of(trusted.certificate_file);
  const auto strangers_server = der_of(stranger.certificate_file);
  const auto authority = der_of(trusted.ca_file);
  struct Case {
    const char* name;
    // The server's certificate comes first, then what it sent along. Sending the trusted
    // authority's certificate does not help a stranger's server, whose own certificate that
    // authority did not sign.
    std::vector<std::string> chain;
    std::filesystem::path ca_file;
    std::string host;
    bool passes;
  };
  const Case cases[] = {
      {"the server for its address", {server}, trusted.ca_file, "127.0.0.1", true},
      {"the server for its host name", {server}, trusted.ca_file, "localhost", true},
      {"the server with its authority sent along", {server, authority}, trusted.ca_file, "127.0.0.1", true},
      {"another host", {server}, trusted.ca_file, "m1.pelvane.example", false},
      {"another address", {server}, trusted.ca_file, "127.0.0.2", false},
      {"another authority's server", {strangers_server}, trusted.ca_file, "127.0.0.1", false},
      {"another authority's server sending ours along",
       {strangers_server, authority},
       trusted.ca_file,
       "127.0.0.1",
       false},
      {"the authority itself as the server", {authority}, trusted.ca_file, "127.0.0.1", false},
      {"no chain", {}, trusted.ca_file, "127.0.0.1", false},
      {"bytes that are no certificate", {"not a certificate"}, trusted.ca_file, "127.0.0.1", false},
      {"no host", {server}, trusted.ca_file, "", false},
      {"an authority file that is missing", {server}, folder.path() / "missing.pem", "127.0.0.1", false},
      {"an authority file that holds none", {server}, trusted.key_file, "127.0.0.1", false},
  };
  for (const auto& c : cases) {
    // Unreadable input is expected to come back as false like a failed check, so a missing
    // authority file or an empty chain must not throw.
    EXPECT_EQ(chain_issued_by(c.chain, c.ca_file, c.host), c.passes) << c.name;
  }
}

}  // namespace
}  // namespace halvicor::facilities
