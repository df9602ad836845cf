#pragma once

#include <optional>
#include <string_view>

#include "base/result.hpp"
#include "update/minisign.hpp"
#include "update/update_check.hpp"

namespace halvicor::update {

// The release a trusted comment names: "1.2.7" of "halvicor 1.2.7"; none for
// any other text. The manifest itself is not signed, so this comment is what
// ties a package to the version it claims to be.
std::optional<std::string_view> release_named_by(std::string_view trusted_comment);

// The signature of `update`'s package, judged as far as it can be before the
// package is downloaded: it reads as a signature file, names `key`, its trusted
// comment verifies and names the manifest's version, which is newer than
// `running_version`. So an older, genuinely signed package offered under a
// newer version is refused. Fails with the signature's own texts, or "the
// update signature names no release", "the update signature is for version
// {named}, not {offered}" or "the update signature is for version {named},
// which is not newer than {running}".
Result<MinisignSignature> read_release_signature(const AvailableUpdate& update, const MinisignKey& key,
                                                 std::string_view running_version);

}  // namespace halvicor::update
