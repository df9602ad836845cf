#pragma once

// Signs as minisign does, with libsodium, so that tests can make good
// signatures and each kind of bad one. The minisign tool's own output is
// checked separately (minisign_test.cpp).
#include <sodium.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "base/base64.hpp"
#include "update/minisign.hpp"

namespace halvicor::update::testing {

// How a signature file is made; each field can be set to what a fault needs.
struct SignatureForm {
  std::string algorithm = "ED";                    // "ED": over the BLAKE2b-512 hash; "Ed": over the message
  std::optional<KeyId> key_id;                     // written in place of the signer's own
  std::string trusted_comment = "halvicor 1.2.7";  // as a release is signed
  std::optional<std::string> written_comment;      // written in place of the signed trusted comment
};

inline SignatureForm with_algorithm(std::string algorithm) {
  SignatureForm form;
  form.algorithm = std::move(algorithm);
  return form;
}
inline SignatureForm with_trusted_comment(std::string comment) {
  SignatureForm form;
  form.trusted_comment = std::move(comment);
  return form;
}
inline SignatureForm for_release(const std::string& version) { return with_trusted_comment("halvicor " + version); }
inline SignatureForm naming_key(const KeyId& id) {
  SignatureForm form;
  form.key_id = id;
  return form;
}
inline SignatureForm with_written_comment(std::string comment) {
  SignatureForm form;
  form.written_comment = std::move(comment);
  return form;
}

class MinisignSigner {
 public:
  MinisignSigner() {
    if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
    crypto_sign_keypair(public_key_.data(), secret_key_.data());
    randombytes_buf(key_id_.data(), key_id_.size());
  }

  [[nodiscard]] const KeyId& key_id() const { return key_id_; }

  // The configuration's form: Base64 of the public-key file.
  [[nodiscard]] std::string public_key_config() const {
    std::string line = "Ed" + bytes(key_id_) + bytes(public_key_);
    return encode_base64("untrusted comment: minisign public key " + key_id_text(key_id_) + "\n" + encode_base64(line) +
                         "\n");
  }

  // The text of a signature file for `message`.
  [[nodiscard]] std::string sign(std::string_view message, const SignatureForm& form = {}) const {
    std::string signed_bytes(message);
    if (form.algorithm == "ED") {
      std::array<unsigned char, crypto_generichash_BYTES_MAX> hash{};
      crypto_generichash(hash.data(), hash.size(), reinterpret_cast<const unsigned char*>(message.data()),
                         message.size(), nullptr, 0);
      signed_bytes = bytes(hash);
    }
    auto signature = detached(signed_bytes);
    auto global = detached(signature + form.trusted_comment);
    return "untrusted comment: signature from a test key\n" +
           encode_base64(form.algorithm + bytes(form.key_id.value_or(key_id_)) + signature) +
           "\ntrusted comment: " + form.written_comment.value_or(form.trusted_comment) + "\n" + encode_base64(global) +
           "\n";
  }

  // As a manifest carries it.
  [[nodiscard]] std::string manifest_signature(std::string_view message, const SignatureForm& form = {}) const {
    return encode_base64(sign(message, form));
  }

 private:
  template <std::size_t N>
  static std::string bytes(const std::array<unsigned char, N>& data) {
    return {reinterpret_cast<const char*>(data.data()), data.size()};
  }

  [[nodiscard]] std::string detached(std::string_view message) const {
    std::array<unsigned char, crypto_sign_BYTES> signature{};
    crypto_sign_detached(signature.data(), nullptr, reinterpret_cast<const unsigned char*>(message.data()),
                         message.size(), secret_key_.data());
    return bytes(signature);
  }

  std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> public_key_{};
  std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secret_key_{};
  KeyId key_id_{};
};

}  // namespace halvicor::update::testing
