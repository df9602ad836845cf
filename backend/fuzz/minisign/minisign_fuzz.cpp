// The minisign readers on any text, which reaches them from a manifest and
// from the configuration: the key file, the signature file and the Base64
// beneath both. Base64 that reads must be the one text that gives its bytes,
// so that no two texts pass for the same key or signature; a signature that
// reads is checked against a fixed key without throwing, and only a text that
// is blank lines is "not signed".
#include "base/base64.hpp"
#include "fuzz_input.hpp"
#include "update/minisign.hpp"
#include "update/release_signature.hpp"
#include "update/release_version.hpp"

namespace {

using halvicor::fuzz::fail;
namespace update = halvicor::update;

void check_base64(std::string_view text) {
  auto bytes = halvicor::decode_base64(text);
  if (bytes && halvicor::encode_base64(*bytes) != text) fail("Base64 read from a text it would not write");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  halvicor::fuzz::FuzzInput input(data, size);
  const bool base64_wrapped = (input.byte() & 1) != 0;
  auto text = std::string(halvicor::fuzz::as_text(input.rest()));
  check_base64(text);
  if (base64_wrapped) {
    auto decoded = halvicor::decode_base64(text);
    if (!decoded) return 0;
    text = std::move(*decoded);
  }

  // The configuration holds the key file as Base64.
  for (const auto& configured : {halvicor::encode_base64(text), text}) {
    auto key = update::read_minisign_key(configured);
    if (key.ok() && update::key_id_text(key.value().key_id).size() != 16) fail("a key id that is not 16 digits");
  }

  auto signature = update::read_minisign_signature(text);
  if (!signature.ok()) return 0;
  if (signature.value().signature.size() != 64 || signature.value().global_signature.size() != 64) {
    fail("a signature of the wrong length was read");
  }
  update::MinisignKey fixed;
  fixed.key_id = signature.value().key_id;
  (void)update::verify_trusted_comment(signature.value(), fixed);
  (void)update::verify_message(text, signature.value(), fixed);
  auto named = update::release_named_by(signature.value().trusted_comment);
  if (named && !update::parse_release_version(*named)) fail("a release named that does not read");
  return 0;
}
