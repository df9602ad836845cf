// The Xray commands through the dispatcher with the stand-in core as a real
// child process: replies, log lines and what each leaves in the state.
#include <gtest/gtest.h>

#include <fstream>

#include "base/outside_text.hpp"
#include "proxy/saved_proxy.hpp"
#include "proxy/xray_queries.hpp"
#include "support/bin_dir.hpp"
#include "support/command_caller.hpp"
#include "support/internet_settings_file.hpp"
#include "support/log_messages.hpp"
#include "support/standin_sdk.hpp"

namespace halvicor::proxy {
namespace {

using json = nlohmann::ordered_json;  // replies are compared with their key order
using testing::InternetSettingsFile;
using Lines = std::vector<std::string>;

const json kProxyMode = {{"configJson", "{}"}, {"proxyAddress", "127.0.0.1:10809"}};
const json kOwnCapture = {{"configJson", "{}"}};

class XrayCommandsTest : public ::testing::Test {
 protected:
  testing::TempFolder folder;
  testing::EnvOverrides script;
  testing::CommandCaller shell;
  InternetSettingsFile settings{folder.path()};

  void SetUp() override { settings.write({{"values", InternetSettingsFile::users_own()}}); }

  template <class F>
  Lines lines_of(F act) {
    const auto before = testing::log_messages().size();
    act();
    auto lines = testing::log_messages();
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(before));
    return lines;
  }

  json status() { return shell.value_of("xray_status"); }

  // The core's own output lines go to the log too; these are the program's.
  static Lines own(Lines lines) {
    std::erase_if(lines, [](const std::string& line) { return line.starts_with("[xray"); });
    return lines;
  }
};

TEST_F(XrayCommandsTest, AStartInProxyModePointsTheSystemProxyAtTheCore) {
  auto lines = lines_of([&] { EXPECT_EQ(shell.value_of("xray_start", kProxyMode), nullptr); });
  EXPECT_EQ(own(lines), (Lines{"sysproxy: set to 127.0.0.1:10809", "xray: core started"}));
  EXPECT_EQ(status(), (json{{"running", true}, {"present", true}}));
  EXPECT_EQ(settings.values()["ProxyServer"], InternetSettingsFile::text("127.0.0.1:10809"));
  {
    auto inner = shell.state.lock();
    ASSERT_TRUE(inner->xray && inner->saved_proxy);
    EXPECT_EQ(inner->xray->api_port(), 10853);
    EXPECT_EQ(inner->saved_proxy->proxy_server, "corp:8080");
  }
  lines = lines_of([&] { EXPECT_EQ(shell.value_of("xray_stop"), nullptr); });
  EXPECT_EQ(own(lines), (Lines{"xray: stopped (exit code: 1)", "sysproxy: restored"}));
  EXPECT_EQ(settings.values(), InternetSettingsFile::users_own());
  EXPECT_EQ(status(), (json{{"running", false}, {"present", false}}));
  EXPECT_EQ(lines_of([&] { EXPECT_EQ(shell.value_of("xray_stop"), nullptr); }), Lines{});
}

TEST_F(XrayCommandsTest, WithoutAProxyAddressTheSystemProxyIsLeftAlone) {
  for (const auto& args : {kOwnCapture, json{{"configJson", "{}"}, {"proxyAddress", nullptr}}}) {
    auto lines = lines_of([&] { EXPECT_EQ(shell.value_of("xray_start", args), nullptr); });
    EXPECT_EQ(own(lines).back(), "xray: core started");
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](auto& l) { return l.starts_with("sysproxy"); }), 0);
    EXPECT_EQ(settings.values(), InternetSettingsFile::users_own());
    EXPECT_FALSE(shell.state.lock()->saved_proxy.has_value());
  }
  EXPECT_EQ(shell.error_of("xray_start", {{"configJson", "{}"}, {"proxyAddress", 5}}),
            "invalid args `proxyAddress` for command `xray_start`: invalid type: integer `5`, expected a string");
}

TEST_F(XrayCommandsTest, ASecondStartReplacesTheFirstCoreAndSnapshotsTheRestoredValues) {
  shell.value_of("xray_start", kProxyMode);
  auto lines = lines_of([&] { EXPECT_EQ(shell.value_of("xray_start", kProxyMode), nullptr); });
  EXPECT_EQ(own(lines), (Lines{"xray: stopped (exit code: 1)", "sysproxy: restored", "sysproxy: set to 127.0.0.1:10809",
                               "xray: core started"}));
  EXPECT_EQ(shell.state.lock()->saved_proxy->proxy_server, "corp:8080");
}

TEST_F(XrayCommandsTest, AStartTakesAWireGuardTunnelDownFirst) {
  shell.state.lock()->sdk = testing::load_standin_sdk();
  ASSERT_EQ(shell.value_of("connect", {{"configText",
                                        "[Interface]\nPrivateKey = k\nAddress = 10.8.0.2/32\n[Peer]\nPublicKey = p\n"
                                        "AllowedIPs = 0.0.0.0/0\nEndpoint = vpn.example:51820\n"}}),
            "10.8.0.2");
  auto lines = lines_of([&] { shell.value_of("xray_start", kOwnCapture); });
  EXPECT_EQ(own(lines),
            (Lines{"ffi: -> wgb_stop_tunnel", "ffi: <- wgb_stop_tunnel", "ffi: -> wgb_drop_tunnel preserve=false",
                   "ffi: <- wgb_drop_tunnel", "ffi: -> wgb_release_handle", "ffi: <- wgb_release_handle",
                   "disconnect: tunnel down", "xray: core started"}));
  EXPECT_EQ(shell.value_of("connection_status")["connected"], false);
}

TEST_F(XrayCommandsTest, AStartWhoseTunnelCannotBeGivenBackChangesNothingElse) {
  shell.value_of("xray_start", kProxyMode);
  {
    // A tunnel beside the core, held after its SDK went away.
    auto inner = shell.state.lock();
    auto sdk = testing::load_standin_sdk();
    auto handle = sdk.get_handle_ex(tunnel::Mode::Kernel);
    ASSERT_TRUE(handle.ok()) << handle.error();
    inner->tunnel = tunnel::ActiveTunnel{"10.8.0.2", std::move(handle.value()), tunnel::Mode::Kernel};
  }
  EXPECT_EQ(shell.error_of("xray_start", kOwnCapture), "the protocol client was unloaded");
  EXPECT_EQ(status(), (json{{"running", true}, {"present", true}}));
  auto inner = shell.state.lock();
  EXPECT_FALSE(inner->tunnel.has_value());
  EXPECT_EQ(inner->saved_proxy->proxy_server, "corp:8080");
}

TEST_F(XrayCommandsTest, ACoreThatEndsAtOnceIsQuoted) {
  struct Case {
    const char* name;
    std::optional<std::string> out;
    std::optional<std::string> err;
    std::string error;
  };
  const Case cases[] = {
      {"the newest error line",
       "starting\nFailed to start: bad config\nan Error again\nbye\n",
       {},
       "xray exited immediately: an Error again"},
      {"an error line on either stream", {}, "PANIC: it broke\n", "xray exited immediately: PANIC: it broke"},
      {"without an error line, the newest line", "one\ntwo\n", {}, "xray exited immediately: two"},
      {"no line at all", {}, {}, "xray exited immediately after starting — see the log"},
      {"only blank lines", " \n\t\n", {}, "xray exited immediately after starting — see the log"},
      {"a line of the core's is quoted on one line, and cut",
       "failed: \r\x1b[2J" + std::string(300, 'x') + "\n",
       {},
       "xray exited immediately: failed: \\r\\x1b[2J" + std::string(kShownOutsideTextLimit - 17, 'x') + "…"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::EnvOverrides run;
    run.set("HALVICOR_XRAY_RUN_EXIT", "23");
    if (c.out) run.set("HALVICOR_XRAY_RUN_STDOUT", *c.out);
    if (c.err) run.set("HALVICOR_XRAY_RUN_STDERR", *c.err);
    EXPECT_EQ(shell.error_of("xray_start", kProxyMode), c.error);
    EXPECT_EQ(status(), (json{{"running", false}, {"present", false}}));
    EXPECT_FALSE(shell.state.lock()->saved_proxy.has_value());
    EXPECT_EQ(settings.values(), InternetSettingsFile::users_own());
  }
  // A configuration the core rejects.
  auto rejected = shell.error_of("xray_start", {{"configJson", "not json"}});
  EXPECT_TRUE(rejected.starts_with("xray exited immediately: Failed to start: failed to load config: ")) << rejected;
}

TEST_F(XrayCommandsTest, ACoreThatEndsLaterCountsAsStartedAndThenAsNotRunning) {
  script.set("HALVICOR_XRAY_RUN_DELAY_MS", "700").set("HALVICOR_XRAY_RUN_EXIT", "0");
  EXPECT_EQ(shell.value_of("xray_start", kOwnCapture), nullptr);
  EXPECT_TRUE(testing::eventually([&] { return status() == json{{"running", false}, {"present", true}}; }));
}

TEST_F(XrayCommandsTest, ASystemProxyThatCannotBeSetStopsTheNewCore) {
  settings.write({{"values", InternetSettingsFile::users_own()}, {"failWrite", {{"ProxyServer", 5}}}});
  auto lines = lines_of([&] {
    EXPECT_EQ(shell.error_of("xray_start", kProxyMode),
              "could not set the system proxy: could not write ProxyServer (error 5)");
  });
  EXPECT_EQ(own(lines), Lines{"xray: stopped (exit code: 1)"});
  EXPECT_EQ(status(), (json{{"running", false}, {"present", false}}));
  EXPECT_FALSE(shell.state.lock()->saved_proxy.has_value());
}

TEST_F(XrayCommandsTest, TheUsersSnapshotOutlivesARestoreThatFailed) {
  shell.value_of("xray_start", kProxyMode);
  const auto ours = settings.values();
  settings.write({{"values", ours}, {"failWrite", {{"ProxyEnable", 5}}}});
  auto lines = lines_of([&] { shell.value_of("xray_stop"); });
  EXPECT_EQ(own(lines).back(), "sysproxy: restore failed: could not write ProxyEnable (error 5)");
  EXPECT_EQ(shell.state.lock()->saved_proxy->proxy_server, "corp:8080");

  // Pointing the proxy again while the user's values are still owed keeps them.
  settings.write({{"values", ours}});
  {
    auto inner = shell.state.lock();
    ASSERT_TRUE(point_system_proxy(*inner, "127.0.0.1:10809").ok());
    EXPECT_EQ(inner->saved_proxy->proxy_server, "corp:8080");
  }
  shell.value_of("disconnect");
  EXPECT_EQ(settings.values(), InternetSettingsFile::users_own());
}

TEST_F(XrayCommandsTest, StatisticsComeFromTheCoresOwnClient) {
  EXPECT_EQ(shell.error_of("xray_stats"), "no xray session");
  shell.value_of("xray_start", kOwnCapture);
  struct Case {
    const char* name;
    std::optional<std::string> out;
    const char* exit;
    json expected;  // a reply, or the rejection text
  };
  const Case cases[] = {
      {"both counters",
       R"({"stat":[{"name":"outbound>>>proxy>>>traffic>>>downlink","value":"2048"},
                   {"name":"outbound>>>proxy>>>traffic>>>uplink","value":"+1024"}]})",
       "0", json{{"uplink", 1024}, {"downlink", 2048}}},
      {"an empty object", "{}", "0", json{{"uplink", 0}, {"downlink", 0}}},
      {"a failing run, whatever it printed", "{}", "1", "xray stats query failed"},
      {"what is not statistics", "[]", "0",
       "could not parse xray stats: invalid type: sequence, expected struct StatsReply"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::EnvOverrides api;
    if (c.out) api.set("HALVICOR_XRAY_API_STDOUT", *c.out);
    api.set("HALVICOR_XRAY_API_EXIT", c.exit);
    if (c.expected.is_string()) {
      EXPECT_EQ(shell.error_of("xray_stats"), c.expected.get<std::string>());
    } else {
      EXPECT_EQ(shell.value_of("xray_stats"), c.expected);
    }
  }
}

TEST_F(XrayCommandsTest, AStatisticsRunThatCannotStartSaysWhy) {
  // A copy of the core that is gone once the core runs.
  auto copy = folder.path() / "xray";
  std::filesystem::copy_file(testing::standin_xray(), copy);
  {
    auto inner = shell.state.lock();
    auto core = spawn_xray(copy, "{}", 10853);
    ASSERT_TRUE(core.ok()) << core.error();
    inner->xray = std::move(core.value());
  }
  std::filesystem::remove(copy);
  auto error = shell.error_of("xray_stats");
  EXPECT_TRUE(error.starts_with("could not query xray stats: ")) << error;
  EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
}

TEST_F(XrayCommandsTest, TheCoresVersion) {
  const auto path = testing::standin_xray().string();
  struct Case {
    const char* name;
    std::optional<std::string> out;
    const char* exit;
    json expected;
  };
  const Case cases[] = {
      {"as the core prints it",
       {},
       nullptr,
       json{{"present", true}, {"version", "1.8.24"}, {"path", path}, {"error", ""}}},
      {"the second word of the first line only", "Xray\t2.0.1  x\r\nXray 3.0\n", "0",
       json{{"present", true}, {"version", "2.0.1"}, {"path", path}, {"error", ""}}},
      {"one word", "Xray\n", "0", json{{"present", true}, {"version", ""}, {"path", path}, {"error", ""}}},
      {"no output", "", "0", json{{"present", true}, {"version", ""}, {"path", path}, {"error", ""}}},
      {"a failing run", "Xray 1.0\n", "2",
       json{{"present", true}, {"version", ""}, {"path", path}, {"error", "the core did not report a version"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::EnvOverrides version;
    if (c.out) version.set("HALVICOR_XRAY_VERSION_STDOUT", *c.out);
    if (c.exit != nullptr) version.set("HALVICOR_XRAY_VERSION_EXIT", c.exit);
    EXPECT_EQ(shell.value_of("xray_core_status"), c.expected);
  }
}

TEST_F(XrayCommandsTest, ACoreThatIsMissingOrCannotRunIsReportedNotRejected) {
  EXPECT_EQ(core_status_reply(Result<std::filesystem::path>::failure("xray core not found")),
            (json{{"present", false}, {"version", ""}, {"path", ""}, {"error", "xray core not found"}}));
  auto not_a_program = folder.path() / "xray";
  std::ofstream(not_a_program) << "text";
  auto reply = core_status_reply(not_a_program);
  EXPECT_EQ(reply["present"], false);
  EXPECT_EQ(reply["path"], not_a_program.string());
  EXPECT_TRUE(reply["error"].get<std::string>().starts_with("could not run the core: ")) << reply;
}

// A hung core must not hold the main thread: after its limit it is killed and
// the command answers as for any failed run.
TEST_F(XrayCommandsTest, AHungQueryIsKilledAtItsLimit) {
  static_assert(kXrayQueryLimit == std::chrono::seconds(5), "the commands give each run 5 s");
  shell.value_of("xray_start", kOwnCapture);
  script.set("HALVICOR_XRAY_API_HANG", "1").set("HALVICOR_XRAY_VERSION_HANG", "1");
  constexpr auto kShort = std::chrono::milliseconds(200);
  const auto started = std::chrono::steady_clock::now();
  {
    auto inner = shell.state.lock();
    auto traffic = query_xray_traffic(*inner->xray, kShort);
    ASSERT_FALSE(traffic.ok());
    EXPECT_EQ(traffic.error(), "xray stats query failed");
    EXPECT_EQ(core_status_reply(inner->xray->exe_path(), kShort)["error"], "the core did not report a version");
  }
  EXPECT_GE(std::chrono::steady_clock::now() - started, 2 * kShort);
  EXPECT_EQ(testing::log_messages_starting("xray: `"),
            (Lines{"xray: `api statsquery --server=127.0.0.1:10853` did not end within 0.2 s and was killed",
                   "xray: `version` did not end within 0.2 s and was killed"}));
}

}  // namespace
}  // namespace halvicor::proxy
