/*
 * Answers the command by awaiting the shared installer routine with the given address and the
 * system's steps.
 */
#include "app/command_table.gen.hpp"
#include "tunnel/sdk_installer.hpp"

namespace halvicor::commands {

asio::awaitable<CommandReply> install_sdk(CommandContext& ctx, InstallSdkArgs args) {
  co_return co_await tunnel::install_sdk_with(ctx, args.url, tunnel::SdkInstallerSteps::system());
}

}  // namespace halvicor::commands
