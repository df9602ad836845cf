/*
 * Makes a throwaway certificate authority and a server certificate signed by it, by running
 * openssl three times. The order matters: the last command needs the authority's key, the server's
 * request and the extension file from the steps before.
 */
#include "support/test_tls.hpp"

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

namespace halvicor::testing {
namespace {

void run(const std::string& command) {
  // The tool's output is hidden, so the exception carries the full command to repeat by hand.
  if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) throw std::runtime_error("failed: " + command);
}

}  // namespace

TestTls make_test_tls(const std::filesystem::path& folder) {
  TestTls tls{folder / "ca.pem", folder / "server.pem", folder / "server.key"};
  auto ca_key = folder / "ca.key";
  auto csr = folder / "server.csr";
  auto ext = folder / "server.ext";
  {
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before openssl reads it.
    std::ofstream(ext) << "subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n"
                          "keyUsage=digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\n";
  }
  run("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj '/CN=Halvicor Test CA' -keyout '" + ca_key.string() +
      "' -out '" + tls.ca_cert.string() + "'");
  run("openssl req -newkey rsa:2048 -nodes -subj '/CN=127.0.0.1' -keyout '" + tls.server_key.string() + "' -out '" +
      csr.string() + "'");
  // The extensions are added here because the request carries none; TLS clients match the host
  // against subjectAltName.
  run("openssl x509 -req -in '" + csr.string() + "' -CA '" + tls.ca_cert.string() + "' -CAkey '" + ca_key.string() +
      "' -CAcreateserial -days 2 -extfile '" + ext.string() + "' -out '" + tls.server_cert.string() + "'");
  return tls;
}

}  // namespace halvicor::testing
