#include "tunnel/sdk_installer.hpp"

#include <fmt/format.h>

#include "app/blocking_job.hpp"
#include "facilities/outside_address.hpp"
#include "log/core_log.hpp"
#include "platform/code_signature.hpp"
#include "platform/path_text.hpp"
#include "platform/run_elevated.hpp"
#include "platform/temp_dir.hpp"
#include "tunnel/installer_address.hpp"
#include "tunnel/installer_download.hpp"
#include "tunnel/sdk_discovery.hpp"

namespace halvicor::tunnel {
namespace {

// Steps 3 to 8: the download, the file and its signature, all blocking. The
// file stays held from its check until after the run, so the checked bytes are
// the ones that run.
Result<platform::HeldFile> fetch_checked_installer(const std::string& url, const SdkInstallerSteps& steps) {
  using Reply = Result<platform::HeldFile>;
  // Judged by the download client's own reader: an address it would read
  // differently, or one that sends a user name or password, is not fetched.
  if (!facilities::read_outside_address(url, facilities::WebSchemes::http_or_https).ok()) {
    return Reply::failure("could not reach the download server");
  }
  auto body = steps.download(url);
  if (!body.ok()) return Reply::failure(body.error());
  auto file = platform::HeldFile::create_new(platform::temp_directory() / kInstallerFileName, body.value());
  if (!file.ok()) return Reply::failure(fmt::format("could not write the installer: {}", file.error()));
  if (!steps.signature_trusted(file.value())) {
    file.value().remove();
    return Reply::failure("the installer's code signature is not trusted");
  }
  return file;
}

}  // namespace

CommandReply reload_sdk(TunnelRecords& records) {
  auto loaded = load_sdk_library();
  CommandReply reply = loaded.ok() ? CommandReply(nlohmann::json(nullptr)) : CommandReply::failure(loaded.error());
  if (loaded.ok()) append_core_log(fmt::format("install_sdk: sdk loaded from {}", loaded.value().path()));
  store_sdk_load(records, std::move(loaded));
  return reply;
}

std::int32_t run_sdk_installer(const std::filesystem::path& installer) {
  return platform::run_elevated(installer, {"/S"}, true);
}

SdkInstallerSteps SdkInstallerSteps::system() {
  return {[](const std::string& url) { return download_installer(url); }, platform::code_signature_trusted,
          run_sdk_installer};
}

asio::awaitable<Result<Unit>> download_and_run_installer(Runtime& runtime, const std::optional<std::string>& url,
                                                         const SdkInstallerSteps& steps) {
  using Reply = Result<Unit>;
  auto address = choose_installer_address(url);
  append_core_log(
      fmt::format("install_sdk: downloading {} ({})", facilities::address_for_log(address.url), address.source));

  auto fetched =
      flatten(co_await run_blocking_job(runtime, [&] { return fetch_checked_installer(address.url, steps); }));
  if (!fetched.ok()) co_return Reply::failure(fetched.error());
  platform::HeldFile installer = std::move(fetched.value());

  append_core_log(fmt::format("install_sdk: running {} /S", platform::path_text(installer.path())));
  auto held_path = installer.held_path();
  auto exit_code = co_await run_blocking_job(runtime, [&] { return steps.run_installer(held_path); });
  if (!exit_code.ok()) co_return Reply::failure(exit_code.error());  // the file stays for a look
  installer.remove();
  if (exit_code.value() != 0) {
    co_return Reply::failure(fmt::format("the installer exited with code {}", exit_code.value()));
  }
  co_return Unit{};
}

}  // namespace halvicor::tunnel
