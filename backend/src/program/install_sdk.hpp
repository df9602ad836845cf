#pragma once

#include <asio/awaitable.hpp>
#include <optional>
#include <string>

#include "app/command_context.hpp"
#include "tunnel/sdk_installer.hpp"

namespace halvicor {

// install_sdk with the given steps: the download, check and run of the
// installer, then the SDK loaded again. SdkState is locked only for that load.
asio::awaitable<CommandReply> install_sdk_with(CommandContext& ctx, const std::optional<std::string>& url,
                                               const tunnel::SdkInstallerSteps& steps);

}  // namespace halvicor
