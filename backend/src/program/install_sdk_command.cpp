/*
 * Runs the SDK installer and, once it has succeeded, loads the SDK again; the reply is the outcome
 * of that load.
 */
#include "program/command_table.gen.hpp"
#include "program/install_sdk.hpp"
#include "program/sdk_state.hpp"

namespace halvicor {

asio::awaitable<CommandReply> install_sdk_with(CommandContext& ctx, const std::optional<std::string>& url,
                                               const tunnel::SdkInstallerSteps& steps) {
  auto installed = co_await tunnel::download_and_run_installer(ctx.runtime, url, steps);
  if (!installed.ok()) co_return CommandReply::failure(installed.error());
  // Locked after the last co_await, so the lock is not held while the coroutine is suspended and
  // may resume on another thread.
  auto inner = ctx.state.lock();
  co_return tunnel::reload_sdk(*inner);
}

}  // namespace halvicor

namespace halvicor::commands {

asio::awaitable<CommandReply> install_sdk(CommandContext& ctx, InstallSdkArgs args) {
  co_return co_await install_sdk_with(ctx, args.url, tunnel::SdkInstallerSteps::system());
}

}  // namespace halvicor::commands
