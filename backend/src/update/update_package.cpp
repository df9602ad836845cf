/*
 * Takes an update's package from its address to a finished installer run. fetch_verified_package
 * reads the signature, downloads the body into memory, writes it to a held file and verifies what
 * it reads back. The HeldFile it returns is what run_update_package takes over, runs and removes,
 * so verification has to come first.
 */
#include "update/update_package.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "facilities/outside_address.hpp"
#include "log/core_log.hpp"
#include "platform/child_process.hpp"
#include "platform/path_text.hpp"
#include "platform/run_elevated.hpp"
#include "platform/temp_dir.hpp"
#include "update/release_signature.hpp"

namespace halvicor::update {
namespace {

// The whole package is held in memory once on its way to the file.
constexpr std::size_t kPackageLimit = 256U * 1024 * 1024;

Result<std::string> download(const std::string& url, const facilities::HttpOptions& http,
                             const DownloadProgress& progress) {
  facilities::HttpRequest request;
  request.url = url;
  request.on_body_start = progress.started;
  request.on_body_piece = progress.piece;
  auto options = http;
  // Set on a copy, so the caller's options keep their own limits for other requests.
  options.max_body_bytes = kPackageLimit;
  // The deadline can only shorten the caller's timeout: 60 seconds stay 60 seconds, while two
  // hours become 40 minutes.
  options.overall_timeout = std::min(options.overall_timeout, kPackageDeadline);
  // Nothing sets this flag, so a download is not cancelled through it; it ends with an answer, an
  // error or a limit.
  const std::atomic<bool> never_cancelled{false};
  auto answer = facilities::perform_http(std::move(request), never_cancelled, https_only, options);
  if (!answer.ok()) return Result<std::string>::failure(answer.error());
  auto status = answer.value().status;
  if (status < 200 || status > 299) {
    return Result<std::string>::failure(fmt::format("the update download failed ({})", status));
  }
  return std::move(answer.value().body);
}

}  // namespace

std::filesystem::path update_package_path() {
  return platform::temp_directory() / platform::executable_file_name("halvicor-update");
}

Result<platform::HeldFile> fetch_verified_package(const AvailableUpdate& update, const MinisignKey& key,
                                                  std::string_view running_version, const facilities::HttpOptions& http,
                                                  const DownloadProgress& progress) {
  using Reply = Result<platform::HeldFile>;
  auto signature = read_release_signature(update, key, running_version);
  if (!signature.ok()) return Reply::failure(signature.error());

  append_core_log(fmt::format("updater: downloading {}", facilities::address_for_log(update.package.url)));
  auto body = download(update.package.url, http, progress);
  if (!body.ok()) return Reply::failure(body.error());
  auto file = platform::HeldFile::create_new(update_package_path(), body.value());
  // Gives back up to 256 MiB before read_all loads the package again; clear() alone would keep the
  // string's capacity.
  body.value().clear();
  body.value().shrink_to_fit();
  if (!file.ok()) return Reply::failure(fmt::format("could not write the update package: {}", file.error()));

  auto held = file.value().read_all();
  // A failed read becomes a failed verification, so both cases go through the branch below that
  // deletes the file.
  auto verified = held.ok() ? verify_message(held.value(), signature.value(), key)
                            : Result<Unit>::failure(fmt::format("could not read the update package: {}", held.error()));
  if (!verified.ok()) {
    file.value().remove();
    append_core_log(fmt::format("updater: package refused and deleted: {}", verified.error()));
    return Reply::failure(verified.error());
  }
  append_core_log(fmt::format("updater: version {} verified with key {}", update.version, key_id_text(key.key_id)));
  return file;
}

Result<Unit> run_update_package(platform::HeldFile package) {
  append_core_log(fmt::format("updater: running {}", platform::path_text(package.path())));
  // The exit code is kept and judged only after the file is removed, so the package is deleted
  // when the installer fails as well.
  auto exit_code = platform::run_elevated(package.held_path(), {}, true);
  package.remove();
  append_core_log(fmt::format("updater: the installer exited with code {}", exit_code));
  if (exit_code != 0) return Result<Unit>::failure(fmt::format("the update installer exited with code {}", exit_code));
  return Unit{};
}

}  // namespace halvicor::update
