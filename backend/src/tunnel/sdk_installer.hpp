#pragma once

#include <asio/awaitable.hpp>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/command_context.hpp"
#include "app/runtime.hpp"
#include "platform/held_file.hpp"
#include "tunnel/tunnel_records.hpp"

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
// temporary folder, checks its code signature, runs it and deletes it; a
// failure is the text of the call's answer. Holds no lock.
asio::awaitable<Result<Unit>> download_and_run_installer(Runtime& runtime, const std::optional<std::string>& url,
                                                         const SdkInstallerSteps& steps);

// Loads the SDK again after an installation: null, or the load's failure. The
// caller holds the state's lock.
CommandReply reload_sdk(TunnelRecords& records);

}  // namespace halvicor::tunnel
