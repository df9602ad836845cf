// install_sdk end to end: a loopback download server, an installer signed at
// test time, the real signature check and run, and the stand-in SDK that the
// installer puts where the SDK search looks.
#include "program/install_sdk.hpp"

#include <gtest/gtest.h>

#include <asio/use_future.hpp>
#include <fstream>

#include "platform/code_signature.hpp"
#include "program/command_table.gen.hpp"
#include "program/dispatcher.hpp"
#include "support/fake_app.hpp"
#include "support/installer_server.hpp"
#include "support/log_messages.hpp"
#include "support/scoped_env.hpp"
#include "support/signed_installer.hpp"
#include "support/standin_sdk.hpp"
#include "support/temp_folder.hpp"
#include "tunnel/installer_address.hpp"

namespace halvicor::tunnel {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

constexpr const char* kNotInstalled = "WireSock Secure Connect is not installed (no wgbooster.dll found)";

fs::path new_folder(const fs::path& path) {
  fs::create_directories(path);
  return path;
}

class InstallSdkTest : public ::testing::Test {
 protected:
  testing::TempFolder folder;
  testing::QuietSdkSearch search;
  fs::path installed_sdk = folder.path() / "Program" / "wgbooster.dll";
  testing::ScopedEnv sdk_dll{"WIRESOCK_SDK_DLL", installed_sdk.string()};
  fs::path pki_folder = new_folder(folder.path() / "pki");
  testing::CodeSigningPki pki{pki_folder};
  testing::ScopedEnv roots{"HALVICOR_CODE_SIGNING_ROOTS", pki.ca_file.string()};
  testing::InstallerServer server;
  fs::path installer_file = folder.path() / "wiresock-setup.exe";
  fs::path ran_marker = folder.path() / "installer-ran";
  testing::FakeApp app;
  SdkState state;
  Runtime runtime{2, 2};
  CommandContext ctx{app, state, runtime};

  // An installer that insists on "/S" alone, notes that it ran, puts the
  // stand-in SDK in place when asked to and exits with `exit_code`.
  std::string installer(int exit_code, bool installs_sdk = true) {
    std::string script = "[ \"$1\" = /S ] && [ $# -eq 1 ] || exit 90\n: > '" + ran_marker.string() + "'\n";
    if (installs_sdk) {
      script += "mkdir -p '" + installed_sdk.parent_path().string() + "' && cp '" +
                testing::standin_sdk_path().string() + "' '" + installed_sdk.string() + "' || exit 91\n";
    }
    script += "exit " + std::to_string(exit_code);
    return testing::sign_image(pki, testing::script_installer_image(script), pki_folder);
  }

  CommandReply call(json args) {
    std::optional<CommandReply> reply;
    EXPECT_TRUE(invoke_handler(ctx, "install_sdk", std::move(args), [&](CommandReply r) { reply = std::move(r); }));
    EXPECT_TRUE(app.run_until([&] { return reply.has_value(); }, std::chrono::seconds(30)));
    return reply ? std::move(*reply) : CommandReply::failure("no answer");
  }

  CommandReply call_with(std::optional<std::string> url, const SdkInstallerSteps& steps) {
    auto task = [&]() -> asio::awaitable<std::optional<CommandReply>> {
      co_return co_await install_sdk_with(ctx, url, steps);
    };
    return *asio::co_spawn(runtime.executor(), task, asio::use_future).get();
  }

  json sdk_status() {
    auto status = commands::sdk_status(ctx);
    EXPECT_TRUE(status.ok());
    return status.ok() ? json(status.value()) : json();
  }

  void give_old_sdk() {
    auto inner = state.lock();
    inner->sdk.emplace(testing::load_standin_sdk("version-2.4.22.0"));
  }

  [[nodiscard]] std::string loaded_sdk_path() {
    auto inner = state.lock();
    return inner->sdk ? inner->sdk->path() : "(none)";
  }

  [[nodiscard]] std::string sdk_error() { return state.lock()->sdk_error; }

  static std::vector<std::string> logged() { return testing::log_messages_starting("install_sdk: "); }
};

TEST_F(InstallSdkTest, ASignedInstallerIsRunAndTheNewSdkReplacesTheOldOne) {
  give_old_sdk();
  server.set_installer(installer(0));
  const auto url = server.url("/installer.exe");
  auto reply = call({{"url", " \t" + url + "\n "}});
  ASSERT_TRUE(reply.ok()) << reply.error();
  EXPECT_TRUE(reply.value().is_null());

  EXPECT_EQ(logged(), (std::vector<std::string>{"install_sdk: downloading " + url + " (api)",
                                                "install_sdk: running " + installer_file.string() + " /S",
                                                "install_sdk: sdk loaded from " + installed_sdk.string()}));
  EXPECT_EQ(loaded_sdk_path(), installed_sdk.string());
  EXPECT_EQ(sdk_error(), "");
  EXPECT_TRUE(fs::exists(ran_marker));
  EXPECT_FALSE(fs::exists(installer_file)) << "deleted after the run";
  EXPECT_EQ(sdk_status()["installed"], true);
  EXPECT_EQ(sdk_status()["path"], installed_sdk.string());
}

TEST_F(InstallSdkTest, AnInstallerWithoutATrustedSignatureIsDeletedAndNeverRun) {
  auto good = installer(0);
  const std::pair<const char*, std::string> cases[] = {
      {"unsigned", testing::script_installer_image("exit 0")},
      {"changed after signing", testing::tamper(good)},
  };
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    state.lock()->sdk_error = "the load failure from start-up";
    server.set_installer(bytes);
    auto reply = call({{"url", server.url("/installer.exe")}});
    ASSERT_FALSE(reply.ok());
    EXPECT_EQ(reply.error(), "the installer's code signature is not trusted");
    EXPECT_FALSE(fs::exists(installer_file));
    EXPECT_FALSE(fs::exists(ran_marker));
    EXPECT_EQ(loaded_sdk_path(), "(none)");
    EXPECT_EQ(sdk_error(), "the load failure from start-up");
    EXPECT_EQ(logged().size(), 1U) << "only the downloading line";
    fs::remove(folder.path() / "pelvane-vpn-core.log");
  }
}

TEST_F(InstallSdkTest, AFailedRunLeavesTheSdkAloneAndTheFileDeleted) {
  server.set_installer(installer(3));
  auto reply = call({{"url", server.url("/installer.exe")}});
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error(), "the installer exited with code 3");
  EXPECT_TRUE(fs::exists(ran_marker));
  EXPECT_FALSE(fs::exists(installer_file));
  EXPECT_EQ(loaded_sdk_path(), "(none)");
  EXPECT_EQ(sdk_error(), "");
  EXPECT_EQ(logged().size(), 2U) << "downloading and running, nothing loaded";
}

TEST_F(InstallSdkTest, AnInstallerThatLeavesNoSdkAnswersTheLoadFailure) {
  server.set_installer(installer(0, false));
  auto reply = call({{"url", server.url("/installer.exe")}});
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error(), kNotInstalled);
  EXPECT_EQ(sdk_error(), kNotInstalled);
  EXPECT_EQ(sdk_status()["error"], kNotInstalled);

  give_old_sdk();  // an SDK loaded before stays loaded, and sdk_status shows no error
  reply = call({{"url", server.url("/installer.exe")}});
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error(), kNotInstalled);
  EXPECT_EQ(loaded_sdk_path(), testing::standin_sdk_path("version-2.4.22.0").string());
  EXPECT_EQ(sdk_status()["error"], "");
}

TEST_F(InstallSdkTest, DownloadFailuresWriteNothing) {
  const std::pair<std::string, std::string> cases[] = {
      {server.url("/missing"), "download failed (404)"},
      {server.url("/cut"), "the download was interrupted"},
      {"ftp://127.0.0.1/setup.exe", "could not reach the download server"},
  };
  for (const auto& [url, failure] : cases) {
    auto reply = call({{"url", url}});
    ASSERT_FALSE(reply.ok()) << url;
    EXPECT_EQ(reply.error(), failure);
    EXPECT_FALSE(fs::exists(installer_file));
  }
}

TEST_F(InstallSdkTest, WhateverHadTheInstallersNameIsReplacedNotFollowed) {
  auto victim = folder.path() / "victim";
  std::ofstream(victim) << "not to be overwritten";
  fs::create_symlink(victim, installer_file);
  server.set_installer(installer(0));
  auto reply = call({{"url", server.url("/installer.exe")}});
  ASSERT_TRUE(reply.ok()) << reply.error();
  EXPECT_EQ(testing::read_file(victim), "not to be overwritten");
  EXPECT_FALSE(fs::exists(fs::symlink_status(installer_file)));
}

// With the outside steps replaced: which address is fetched, a declined
// prompt, and a run that fails as a job.
class InstallSdkStepsTest : public InstallSdkTest {
 protected:
  std::vector<std::string> fetched;
  SdkInstallerSteps steps = {[this](const std::string& url) {
                               fetched.push_back(url);
                               return Result<std::string>::failure("could not reach the download server");
                             },
                             platform::code_signature_trusted, run_sdk_installer};
};

TEST_F(InstallSdkStepsTest, WithoutAnAddressTheBuiltInOneIsUsed) {
  const std::optional<std::string> urls[] = {std::nullopt, "", " \t\n", "\u3000"};
  for (const auto& url : urls) {
    fetched.clear();
    auto reply = call_with(url, steps);
    ASSERT_FALSE(reply.ok());
    EXPECT_EQ(reply.error(), "could not reach the download server");
    EXPECT_EQ(fetched, std::vector<std::string>{builtin_installer_address()});
    EXPECT_EQ(logged().back(), "install_sdk: downloading " + builtin_installer_address() + " (brand)");
  }
  EXPECT_TRUE(builtin_installer_address().starts_with("https://"));
  EXPECT_TRUE(builtin_installer_address().ends_with("/files/app/wire/wiresock-secure-connect-x64-3.4.8.1.exe"));
}

// An address from the account service may carry access tokens in its query:
// the download gets it whole, the log never does. One with a user name or
// password, or one the download client would read otherwise than it looks, is
// not fetched at all.
TEST_F(InstallSdkStepsTest, TheLogLeavesOutTheAddresssUserPartAndQuery) {
  struct Case {
    std::string given;
    std::string shown;
    bool fetched;
  };
  const Case cases[] = {
      {"https://dl.example.test/setup.exe?sig=1&exp=2", "https://dl.example.test/setup.exe", true},
      {"https://dl.example.test?sig=1", "https://dl.example.test/", true},
      {"https://dl.example.test#secret", "https://dl.example.test/", true},
      {"HTTP://dl.example.test:8080/a@b/setup.exe", "http://dl.example.test:8080/a@b/setup.exe", true},
      {"https://user:secret@dl.example.test/setup.exe?token=abc#part", "https://dl.example.test/setup.exe", false},
      {"https://token@dl.example.test:8443/a/b", "https://dl.example.test:8443/a/b", false},
      {"HTTPS://secret@dl.example.test", "https://dl.example.test/", false},
      // Forms the download client still reads as a user part.
      {"http:/user:pw@dl.example.test/x", "http://dl.example.test/x", false},
      {"https:///u:p@dl.example.test/", "https://dl.example.test/", false},
      {"1http://u:p@dl.example.test/", "1http://dl.example.test/", false},
      {"+x://u:p@dl.example.test/", "+x://dl.example.test/", false},
      // Not addresses it reads at all: nothing of them is shown.
      {"https://u@v:pw@dl.example.test/x", "(not an address)", false},
      {"https://dl.example.test\\@secret@evil.test/x", "(not an address)", false},
      {"user:secret@dl.example.test/setup.exe", "(not an address)", false},
      {"https://[::1/app", "(not an address)", false},
      {"not an address", "(not an address)", false},
      // Read, but not a place to download from.
      {"https://", "(not an address)", false},
      {"ftp://dl.example.test/setup.exe", "ftp://dl.example.test/setup.exe", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    fetched.clear();
    auto reply = call_with(c.given, steps);
    ASSERT_FALSE(reply.ok());
    EXPECT_EQ(reply.error(), "could not reach the download server");
    EXPECT_EQ(fetched, c.fetched ? std::vector<std::string>{c.given} : std::vector<std::string>{});
    EXPECT_EQ(logged().back(), "install_sdk: downloading " + c.shown + " (api)");
  }
}

TEST_F(InstallSdkStepsTest, ADeclinedPromptIsExitCodeMinusOne) {
  auto signed_installer = installer(0);
  steps.download = [&](const std::string&) { return Result<std::string>(signed_installer); };
  steps.run_installer = [](const fs::path&) { return -1; };
  auto reply = call_with("https://example.invalid/setup.exe", steps);
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error(), "the installer exited with code -1");
  EXPECT_FALSE(fs::exists(installer_file));
  EXPECT_EQ(loaded_sdk_path(), "(none)");
}

TEST_F(InstallSdkStepsTest, ARunThatFailsAsAJobLeavesTheFileInPlace) {
  auto signed_installer = installer(0);
  steps.download = [&](const std::string&) { return Result<std::string>(signed_installer); };
  steps.run_installer = [](const fs::path&) -> std::int32_t { throw std::runtime_error("pool thread lost"); };
  auto reply = call_with("https://example.invalid/setup.exe", steps);
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error(), "blocking job failed: pool thread lost");
  EXPECT_TRUE(fs::exists(installer_file));
  EXPECT_EQ(loaded_sdk_path(), "(none)");
}

}  // namespace
}  // namespace halvicor::tunnel
