/*
 * Makes a throwaway certificate authority and a server certificate signed by it, then serves HTTPS
 * on loopback with that certificate. TestPki comes first, because the server loads the PEM files
 * it wrote. The HttpsServer constructor opens the port and starts one thread for the event loop,
 * where one coroutine accepts connections and starts another for each. That one does the
 * handshake, records the request line and then answers or holds. The recorded lines are shared
 * with the calling thread under a mutex.
 */
#include "support/https_server.hpp"

#include <openssl/bn.h>
#include <openssl/ecdsa.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/read_until.hpp>
#include <asio/ssl.hpp>
#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>
#include <stdexcept>
#include <thread>

namespace halvicor::testing {
namespace {

using asio::ip::tcp;

// The free function is part of the type, so each unique_ptr alias releases its object the right
// way without storing a deleter.
template <class T, void (*Free)(T*)>
struct OpenSslFree {
  void operator()(T* p) const noexcept { Free(p); }
};
using Key = std::unique_ptr<EVP_PKEY, OpenSslFree<EVP_PKEY, EVP_PKEY_free>>;
using Certificate = std::unique_ptr<X509, OpenSslFree<X509, X509_free>>;

void check(bool ok, const char* step) {
  if (!ok) throw std::runtime_error(std::string("test PKI: ") + step);
}

// Whether both halves of the certificate's ECDSA signature take the curve's
// whole size. Wine's certificate check (through which libcurl's Schannel back
// end checks a server against a CA file) joins r and s at their encoded
// lengths, so a signature with a shorter half, about one in 128, fails there
// as invalid; Windows pads them.
bool has_full_length_signature(const X509* cert, EVP_PKEY* issuer_key) {
  const ASN1_BIT_STRING* signature = nullptr;
  X509_get0_signature(&signature, nullptr, cert);
  // The signature still belongs to the certificate. Decoding moves der forward, so it works on
  // this local pointer.
  const unsigned char* der = ASN1_STRING_get0_data(signature);
  std::unique_ptr<ECDSA_SIG, OpenSslFree<ECDSA_SIG, ECDSA_SIG_free>> halves(
      d2i_ECDSA_SIG(nullptr, &der, ASN1_STRING_length(signature)));
  check(halves != nullptr, "read signature");
  // A P-256 key gives (256 + 7) / 8 = 32 bytes. A half with a zero top byte counts as 31 and is
  // refused.
  const int size = (EVP_PKEY_get_bits(issuer_key) + 7) / 8;
  return BN_num_bytes(ECDSA_SIG_get0_r(halves.get())) == size && BN_num_bytes(ECDSA_SIG_get0_s(halves.get())) == size;
}

// A null issuer makes a self-signed certificate: its own name becomes the issuer's, and the caller
// passes its own key as issuer_key.
Certificate make_certificate(EVP_PKEY* subject_key, const char* common_name, X509* issuer, EVP_PKEY* issuer_key,
                             bool authority, long serial) {
  Certificate cert(X509_new());
  // The stored value 2 means X.509 version 3, which extensions require.
  check(cert && X509_set_version(cert.get(), 2) == 1, "version");
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
  // Valid from an hour ago until a day from now, so a clock slightly behind does not matter.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 86400);
  check(X509_set_pubkey(cert.get(), subject_key) == 1, "public key");
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(common_name), -1, -1, 0);
  X509_set_issuer_name(cert.get(), issuer != nullptr ? X509_get_subject_name(issuer) : name);

  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  // "hash" is computed from the subject's public key, so that key is set earlier. "keyid" is taken
  // from the issuer, so the authority must already carry its subject key identifier.
  X509V3_set_ctx(&context, issuer != nullptr ? issuer : cert.get(), cert.get(), nullptr, nullptr, 0);
  auto add = [&](int nid, const char* value) {
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    check(extension != nullptr, value);
    // The certificate takes a copy, so the extension is freed here.
    X509_add_ext(cert.get(), extension, -1);
    X509_EXTENSION_free(extension);
  };
  if (authority) {
    add(NID_basic_constraints, "critical,CA:TRUE");
    add(NID_key_usage, "critical,keyCertSign,cRLSign");
    add(NID_subject_key_identifier, "hash");
  } else {
    add(NID_basic_constraints, "critical,CA:FALSE");
    add(NID_key_usage, "critical,digitalSignature");
    add(NID_ext_key_usage, "serverAuth");
    add(NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1");
    add(NID_authority_key_identifier, "keyid");
  }
  // Signing comes last because it covers every field above. ECDSA uses a fresh random number each
  // time, so signing again gives another pair of halves.
  do {
    check(X509_sign(cert.get(), issuer_key, EVP_sha256()) > 0, "sign");
  } while (!has_full_length_signature(cert.get(), issuer_key));
  return cert;
}

template <class Write>
void write_pem(const std::filesystem::path& path, Write write) {
  BIO* file = BIO_new_file(path.string().c_str(), "w");
  check(file != nullptr, "open PEM file");
  bool ok = write(file) == 1;
  // Closed before the result is checked, so a failed write does not leave the file open.
  BIO_free(file);
  check(ok, "write PEM file");
}

}  // namespace

TestPki::TestPki(const std::filesystem::path& folder)
    : ca_file(folder / "test-ca.pem"), certificate_file(folder / "server.pem"), key_file(folder / "server-key.pem") {
  Key ca_key(EVP_EC_gen("P-256"));
  Key server_key(EVP_EC_gen("P-256"));
  check(ca_key && server_key, "keys");
  // The authority signs itself and then the server's certificate. One issuer must not repeat a
  // serial number, hence 1 and 2. Its key is not written to disk.
  auto ca = make_certificate(ca_key.get(), "Halvicor Test CA", nullptr, ca_key.get(), true, 1);
  auto server = make_certificate(server_key.get(), "localhost", ca.get(), ca_key.get(), false, 2);
  write_pem(ca_file, [&](BIO* out) { return PEM_write_bio_X509(out, ca.get()); });
  write_pem(certificate_file, [&](BIO* out) { return PEM_write_bio_X509(out, server.get()); });
  // No cipher is given, so the key is stored unencrypted and the server can load it without a
  // password.
  write_pem(key_file, [&](BIO* out) {
    return PEM_write_bio_PrivateKey(out, server_key.get(), nullptr, nullptr, 0, nullptr, nullptr);
  });
}

// Stays at one heap address for the server's life, since the thread and the coroutines keep
// pointers to it.
struct HttpsServer::State {
  asio::io_context io;
  asio::ssl::context tls{asio::ssl::context::tls_server};
  tcp::acceptor acceptor{io};
  int status = 0;
  mutable std::mutex mutex;
  std::vector<std::string> request_lines;
  std::thread thread;

  asio::awaitable<void> serve(tcp::socket socket) {
    // A refused certificate or a dropped connection throws system_error, which ends this
    // connection and leaves the others running.
    try {
      asio::ssl::stream<tcp::socket> stream(std::move(socket), tls);
      co_await stream.async_handshake(asio::ssl::stream_base::server, asio::use_awaitable);
      std::string head;
      co_await asio::async_read_until(stream, asio::dynamic_buffer(head), "\r\n\r\n", asio::use_awaitable);
      {
        // Recorded before the answer goes out, so a client that has its reply finds its line
        // listed. The lock is released before the next suspension.
        std::lock_guard lock(mutex);
        request_lines.push_back(head.substr(0, head.find("\r\n")));
      }
      if (status == 0) {
        // Holds the connection without a word until the server goes away.
        asio::steady_timer forever(io, asio::steady_timer::duration::max());
        co_await forever.async_wait(asio::use_awaitable);
      }
      std::string answer =
          "HTTP/1.1 " + std::to_string(status) + " Test\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
      co_await asio::async_write(stream, asio::buffer(answer), asio::use_awaitable);
    } catch (const std::system_error&) {
    }
  }

  // Does not wait for a connection to finish, so one that is held open does not keep others out.
  asio::awaitable<void> accept_loop() {
    for (;;) {
      auto socket = co_await acceptor.async_accept(asio::use_awaitable);
      asio::co_spawn(io, serve(std::move(socket)), asio::detached);
    }
  }
};

HttpsServer::HttpsServer(const TestPki& pki, int status) : state_(std::make_unique<State>()) {
  // Set before the thread starts and not changed later, so serve reads it without the lock.
  state_->status = status;
  state_->tls.use_certificate_chain_file(pki.certificate_file.string());
  state_->tls.use_private_key_file(pki.key_file.string(), asio::ssl::context::pem);
  const tcp::endpoint loopback(asio::ip::make_address_v4("127.0.0.1"), 0);
  state_->acceptor.open(loopback.protocol());
  state_->acceptor.bind(loopback);
  // The port listens before the constructor returns, so a test can connect at once.
  state_->acceptor.listen();
  // Queued before the loop runs: without pending work run() would return immediately.
  asio::co_spawn(state_->io, state_->accept_loop(), asio::detached);
  state_->thread = std::thread([state = state_.get()] { state->io.run(); });
}

HttpsServer::~HttpsServer() {
  // Waiting for the work to finish would never end, as the accept loop and a held connection stay
  // pending. Stopping makes run() return, and the join keeps the state alive until then.
  state_->io.stop();
  state_->thread.join();
}

// The port the system chose when the acceptor was bound to port 0.
std::uint16_t HttpsServer::port() const noexcept { return state_->acceptor.local_endpoint().port(); }

// Returns a copy made under the lock, which later requests do not change.
std::vector<std::string> HttpsServer::request_lines() const {
  std::lock_guard lock(state_->mutex);
  return state_->request_lines;
}

}  // namespace halvicor::testing
