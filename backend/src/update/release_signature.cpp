/*
 * Decides from an update's signature alone whether its package is worth downloading. The checks
 * run from decoding through the trusted comment's signature to the version it names, and the
 * comment is interpreted only after it has verified. That version must equal the offered one and
 * be newer than the running one.
 */
#include "update/release_signature.hpp"

#include <fmt/format.h>

#include "base/base64.hpp"
#include "update/release_version.hpp"

namespace halvicor::update {
namespace {

constexpr std::string_view kReleasePrefix = "halvicor ";

}  // namespace

std::optional<std::string_view> release_named_by(std::string_view trusted_comment) {
  if (!trusted_comment.starts_with(kReleasePrefix)) return std::nullopt;
  auto version = trusted_comment.substr(kReleasePrefix.size());
  if (!parse_release_version(version)) return std::nullopt;
  // A view into trusted_comment, valid only as long as that text is.
  return version;
}

Result<MinisignSignature> read_release_signature(const AvailableUpdate& update, const MinisignKey& key,
                                                 std::string_view running_version) {
  using Reply = Result<MinisignSignature>;
  if (update.package.signature.empty()) return Reply::failure("the update package is not signed");
  // The manifest carries the whole signature file as Base64, so the decoded text holds Base64
  // lines of its own.
  auto file = decode_base64(update.package.signature);
  if (!file) return Reply::failure("the update signature is malformed");
  auto signature = read_minisign_signature(*file);
  if (!signature.ok()) return signature;
  if (auto comment = verify_trusted_comment(signature.value(), key); !comment.ok()) {
    return Reply::failure(comment.error());
  }
  auto named = release_named_by(signature.value().trusted_comment);
  if (!named) return Reply::failure("the update signature names no release");
  // Comparing text is enough, as the strict version format gives each release a single spelling.
  if (*named != update.version) {
    return Reply::failure(fmt::format("the update signature is for version {}, not {}", *named, update.version));
  }
  if (!is_newer_release(*named, running_version)) {
    return Reply::failure(
        fmt::format("the update signature is for version {}, which is not newer than {}", *named, running_version));
  }
  return signature;
}

}  // namespace halvicor::update
