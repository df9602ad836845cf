#include "facilities/authority_chain.hpp"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>
#include <string>

namespace halvicor::facilities {
namespace {

struct Deleter {
  void operator()(X509* p) const noexcept { X509_free(p); }
  void operator()(X509_STORE* p) const noexcept { X509_STORE_free(p); }
  void operator()(X509_STORE_CTX* p) const noexcept { X509_STORE_CTX_free(p); }
  void operator()(STACK_OF(X509) * p) const noexcept { sk_X509_pop_free(p, X509_free); }
  void operator()(BIO* p) const noexcept { BIO_free(p); }
};
template <typename T>
using Owned = std::unique_ptr<T, Deleter>;

Owned<X509> from_der(const std::string& der) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(der.data());
  return Owned<X509>(d2i_X509(nullptr, &bytes, static_cast<long>(der.size())));
}

// Every certificate of the PEM file; an empty store when it holds none.
Owned<X509_STORE> authority_store(const std::filesystem::path& ca_file) {
  Owned<X509_STORE> store(X509_STORE_new());
  // OpenSSL takes file names as UTF-8 on every system, wide ones on none.
  const std::u8string name = ca_file.u8string();
  Owned<BIO> file(BIO_new_file(reinterpret_cast<const char*>(name.c_str()), "r"));
  if (!store || !file) return nullptr;
  while (Owned<X509> authority{PEM_read_bio_X509(file.get(), nullptr, nullptr, nullptr)}) {
    if (X509_STORE_add_cert(store.get(), authority.get()) != 1) return nullptr;
  }
  // The end of the file is reported as an error; it would stay queued on this thread.
  ERR_clear_error();
  return store;
}

}  // namespace

bool chain_issued_by(const std::vector<std::string>& chain, const std::filesystem::path& ca_file,
                     const std::string& host) {
  if (chain.empty() || host.empty()) return false;
  auto store = authority_store(ca_file);
  auto server = from_der(chain.front());
  Owned<STACK_OF(X509)> intermediates(sk_X509_new_null());
  if (!store || !server || !intermediates) return false;
  for (std::size_t i = 1; i < chain.size(); ++i) {
    auto certificate = from_der(chain[i]);
    if (!certificate || sk_X509_push(intermediates.get(), certificate.get()) == 0) return false;
    (void)certificate.release();  // the stack owns it now
  }
  Owned<X509_STORE_CTX> context(X509_STORE_CTX_new());
  if (!context || X509_STORE_CTX_init(context.get(), store.get(), server.get(), intermediates.get()) != 1) return false;
  X509_VERIFY_PARAM* param = X509_STORE_CTX_get0_param(context.get());
  // The store holds only the authority (no system roots are loaded), and the
  // chain must end at it: no partial chain is accepted.
  X509_VERIFY_PARAM_set_purpose(param, X509_PURPOSE_SSL_SERVER);
  if (X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str()) != 1 &&
      X509_VERIFY_PARAM_set1_host(param, host.data(), host.size()) != 1) {
    return false;
  }
  return X509_verify_cert(context.get()) == 1;
}

}  // namespace halvicor::facilities
