// The SDK installer's way from the download server to its run, under Windows:
// the bytes a loopback server sends land in the held file in the temporary
// folder, the signature check reads them through the held handle, and while
// the file is held nobody can change or delete it by its name.
#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/use_future.hpp>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>

#include "app/runtime.hpp"
#include "support/installer_server.hpp"
#include "support/temp_folder.hpp"
#include "tunnel/installer_download.hpp"
#include "tunnel/sdk_installer.hpp"

namespace halvicor::tunnel {
namespace {

namespace fs = std::filesystem;

// What the check and run steps found, kept for the test to examine afterwards. An empty `ran`
// means that the run step was not called.
struct Seen {
  std::string checked_bytes;
  fs::path checked_path;
  fs::path ran;
  bool existed_during_run = false;
  bool overwritten_during_run = false;
  bool deleted_during_run = false;
};

class WindowsInstallerHeldFile : public ::testing::Test {
 protected:
  // `installer` is declared last, yet it is ready here, since members are initialised before the
  // constructor's body runs.
  WindowsInstallerHeldFile() { server.set_installer(installer); }

  Result<Unit> install(bool trusted, Seen& seen) {
    SdkInstallerSteps steps{[](const std::string& url) { return download_installer(url); },
                            [&seen, trusted](const platform::HeldFile& file) {
                              auto bytes = file.read_all();
                              seen.checked_bytes = bytes.ok() ? bytes.value() : "read failed: " + bytes.error();
                              seen.checked_path = file.path();
                              return trusted;
                            },
                            [&seen](const fs::path& path) {
                              seen.ran = path;
                              seen.existed_during_run = fs::exists(path);
                              // Opening with trunc would empty the file if it were let through.
                              // The temporary stream is closed at the end of the statement, so it
                              // cannot be what blocks the removal that follows.
                              seen.overwritten_during_run =
                                  static_cast<bool>(std::ofstream(path, std::ios::binary | std::ios::trunc));
                              std::error_code error;
                              // With an error code a refused removal returns false; the other form
                              // would throw out of the run step.
                              seen.deleted_during_run = fs::remove(path, error);
                              return 0;
                            }};
    // A future needs a result it can make empty first.
    auto task = [&]() -> asio::awaitable<std::optional<Result<Unit>>> {
      co_return co_await download_and_run_installer(runtime, server.url("/moved"), steps);
    };
    return *asio::co_spawn(runtime.executor(), task, asio::use_future).get();
  }

  // Members are destroyed in reverse order, so the runtime is gone before the server and the
  // folder its work uses.
  testing::TempFolder folder;
  testing::InstallerServer server;
  Runtime runtime{2, 2};
  // The beginning and the end differ from the filler, so a lost first or last piece shows up. The
  // size is 2 + 70000 + 19 = 70021 bytes.
  const std::string installer = "MZ" + std::string(70000, '\x90') + "the installer's end";
};

TEST_F(WindowsInstallerHeldFile, TheDownloadIsHeldFromItsCheckToTheEndOfItsRun) {
  Seen seen;
  auto result = install(true, seen);
  ASSERT_TRUE(result.ok()) << result.error();

  // The folder is not passed to the download; the test expects the file to land there by itself.
  const auto expected_path = folder.path() / std::string(kInstallerFileName);
  EXPECT_EQ(seen.checked_path, expected_path);
  // Compared inside EXPECT_TRUE so that a failure prints 80 bytes and not two texts of 70 kB.
  EXPECT_TRUE(seen.checked_bytes == installer) << seen.checked_bytes.substr(0, 80);
  EXPECT_EQ(seen.ran, expected_path) << "the run is given the held file's own path";
  EXPECT_TRUE(seen.existed_during_run);
  EXPECT_FALSE(seen.overwritten_during_run) << "the held file could be opened for writing by its name";
  EXPECT_FALSE(seen.deleted_during_run) << "the held file could be deleted by its name";
  EXPECT_FALSE(fs::exists(expected_path)) << "the installer is deleted after its run";
}

TEST_F(WindowsInstallerHeldFile, AnUntrustedDownloadIsDeletedAndNeverRuns) {
  Seen seen;
  auto result = install(false, seen);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "the installer's code signature is not trusted");
  // The refusal must come after the check has read the whole download, not from a failed transfer.
  EXPECT_TRUE(seen.checked_bytes == installer);
  EXPECT_TRUE(seen.ran.empty());
  EXPECT_FALSE(fs::exists(folder.path() / std::string(kInstallerFileName)));
}

}  // namespace
}  // namespace halvicor::tunnel
