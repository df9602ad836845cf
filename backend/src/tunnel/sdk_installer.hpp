#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/command_context.hpp"
#include "platform/held_file.hpp"

namespace halvicor::tunnel {

inline constexpr std::string_view kInstallerFileName = "wiresock-setup.exe";

// Runs the installer silently ("/S") with administrator rights, its window
// shown normally, and gives its exit code (-1 when it could not be started).
std::int32_t run_sdk_installer(const std::filesystem::path& installer);

// The outside facilities of an installation; tests replace them.
struct SdkInstallerSteps {
  std::function<Result<std::string>(const std::string& url)> download;
  std::function<bool(const platform::HeldFile& file)> signature_trusted;
  std::function<std::int32_t(const std::filesystem::path& installer)> run_installer;

  static SdkInstallerSteps system();
};

// Downloads the installer (from `url`, or the built-in address), saves it in the
// temporary folder, checks its code signature, runs it, deletes it and loads
// the SDK again. SdkState is locked only for that last load.
asio::awaitable<CommandReply> install_sdk_with(CommandContext& ctx, const std::optional<std::string>& url,
                                               const SdkInstallerSteps& steps);

}  // namespace halvicor::tunnel
