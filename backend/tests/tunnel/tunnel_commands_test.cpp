// The tunnel commands through the dispatcher against the stand-in SDK: replies,
// log lines, SDK calls and what each leaves in the state.
#include <gtest/gtest.h>

#include <regex>

#include "program/exit_cleanup.hpp"
#include "proxy/system_proxy.hpp"
#include "proxy/xray_process.hpp"
#include "support/bin_dir.hpp"
#include "support/command_caller.hpp"
#include "support/internet_settings_file.hpp"
#include "support/standin_sdk.hpp"

namespace halvicor::tunnel {
namespace {

using json = nlohmann::ordered_json;  // replies are compared with their key order
using testing::InternetSettingsFile;
using Lines = std::vector<std::string>;

const std::string kConfig =
    "[Interface]\nPrivateKey = cHJpdmF0ZQ==\nAddress = 10.8.0.2/32, fd00::2/128\nDNS = 1.1.1.1\n"
    "[Peer]\nPublicKey = cHVibGlj\nAllowedIPs = 0.0.0.0/0\nEndpoint = vpn.example:51820\n";
// The line connect logs for kConfig when the page passes no options, so it also fixes the
// defaults: Kernel mode, split All, no junk. It is written before the SDK is needed and therefore
// appears even when no library is loaded.
const std::string kPlan =
    "connect: mode=Kernel endpoint=vpn.example:51820 AllowedIPs=0.0.0.0/0 split=All apps=[] blocked=[] "
    "excluded_ips=[] junk=false";
const std::string kCreateLine =
    "ffi: -> wgb_create_tunnel_ex name=\"Halvicor\" extra.size=64 amnezia=false allowed_apps=None "
    "disallowed_apps=None ignored_ips=None";

// Handles differ from run to run; the log shows them as "0x…".
Lines without_handles(Lines lines) {
  // Static, so the pattern is compiled once. It asks for at least four hex digits, which leaves
  // shorter hex values as they are.
  static const std::regex handle("0x[0-9a-f]{4,}");
  for (auto& line : lines) line = std::regex_replace(line, handle, "0x…");
  return lines;
}

class TunnelCommandsTest : public testing::SdkCallTest {
 protected:
  testing::CommandCaller shell;
  InternetSettingsFile settings{folder.path()};

  // Replaces whatever library the state held. The lock is a temporary and ends with the statement,
  // so a command can follow at once.
  void load_sdk(const std::string& variant = "") { shell.state.lock()->sdk = testing::load_standin_sdk(variant); }

  // The default argument is a null JSON, which turns into an object when the key is assigned. A
  // configText passed in args would be overwritten.
  json connect(json args = {}) {
    args["configText"] = kConfig;
    return shell.value_of("connect", std::move(args));
  }

  // Runs `act` and answers the log lines it wrote.
  template <class F>
  Lines lines_of(F act) {
    // The count taken before act() marks where its lines begin. Lines written earlier in the test
    // are cut off, so a test can measure several steps one after another.
    const auto before = logged().size();
    act();
    auto lines = logged();
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(before));
    return without_handles(lines);
  }

  // An Xray core in proxy mode, started as the page starts one.
  void start_core_in_proxy_mode() {
    // The user's own values have to be in place before the core starts, because the start saves
    // them and then puts its proxy in their place. Later checks against users_own() show whether
    // they came back.
    settings.write({{"values", InternetSettingsFile::users_own()}});
    ASSERT_EQ(shell.value_of("xray_start", {{"configJson", "{}"}, {"proxyAddress", "127.0.0.1:10809"}}), nullptr);
  }

  json status() { return shell.value_of("connection_status"); }
};

TEST_F(TunnelCommandsTest, ConnectBringsTheTunnelUpInOrderAndAnswersTheLocalAddress) {
  load_sdk();
  json reply;
  // The reply is carried out of the lambda by reference, since lines_of answers only the log.
  auto lines = lines_of([&] { reply = connect(); });
  EXPECT_EQ(reply, "10.8.0.2");
  EXPECT_EQ(lines, (Lines{kPlan, "ffi: -> wgb_get_handle_ex", "ffi: <- wgb_get_handle_ex = 0x…", kCreateLine,
                          "ffi: <- wgb_create_tunnel_ex = 1", "ffi: -> wgb_start_tunnel",
                          "ffi: <- wgb_start_tunnel = 1", "ffi: -> wgb_drop_all_tcp_sockets",
                          "ffi: <- wgb_drop_all_tcp_sockets = 1", "connect: tunnel up (local ip 10.8.0.2)"}));
  EXPECT_EQ(journal.calls(),
            (Lines{"wgb_get_handle_ex", "wgb_create_tunnel_ex", "wgb_start_tunnel", "wgb_drop_all_tcp_sockets"}));
  // Entry 0 is the handle request, so entry 1 is the create call with the configuration as the SDK
  // received it. Both addresses arrive there, although the reply names only the first.
  const auto created = journal.entries()[1];
  EXPECT_EQ(created["name"], "Halvicor");
  EXPECT_EQ(created["interface"]["address"], "10.8.0.2/32, fd00::2/128");
  EXPECT_EQ(created["interface"]["dns"], "1.1.1.1");
  EXPECT_FALSE(created.contains("violations")) << created;
  EXPECT_EQ(status(), (json{{"connected", true}, {"active", true}, {"address", "10.8.0.2"}}));
}

// Sets every option away from its default and follows each to the SDK call that carries it. The
// mode text "user" selects Adapter, whose calls begin with wgbp_ instead of wgb_, and the unknown
// key x in split is ignored.
TEST_F(TunnelCommandsTest, ConnectPassesModeSplitJunkAndKillSwitchOn) {
  load_sdk();
  json args = {{"mode", "user"},
               {"killSwitch", true},
               {"split", {{"mode", "disallow"}, {"apps", {"C:\\a.exe"}}, {"excludedIps", {"192.0.2.0/24"}}, {"x", 1}}},
               {"junk", {{"enabled", true}, {"jc", 4}, {"jmin", 40}, {"jmax", 70}}}};
  auto lines = lines_of([&] { EXPECT_EQ(connect(args), "10.8.0.2"); });
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0],
            "connect: mode=Adapter endpoint=vpn.example:51820 AllowedIPs=0.0.0.0/0 split=Disallow apps=[] "
            "blocked=[C:\\a.exe] excluded_ips=[192.0.2.0/24] junk=true");
  // The network lock is set after the tunnel is created and before it starts, so no traffic can
  // pass through a started tunnel whose kill switch is not yet on.
  EXPECT_EQ(journal.calls(), (Lines{"wgbp_get_handle_ex", "wgbp_create_tunnel_ex", "wgbp_set_network_lock_mode",
                                    "wgbp_start_tunnel", "wgbp_drop_all_tcp_sockets"}));
  const auto entries = journal.entries();
  EXPECT_EQ(entries[1]["extra"]["disallowed_apps"], "C:\\a.exe");
  EXPECT_EQ(entries[1]["extra"]["ignored_ips"], "192.0.2.0/24");
  EXPECT_EQ(entries[1]["extra"]["allowed_apps"], nullptr);
  // Junk numbers from the page reach the SDK as text: jc 4 becomes "4" in the first slot.
  EXPECT_EQ(entries[1]["interface"]["junk"][0], "4");
  EXPECT_EQ(entries[2]["enabled"], true);
  // Later calls for the tunnel keep its mode.
  shell.value_of("tunnel_stats");
  // Taking the tunnel down must use the same wgbp_ family that created it, down to the release of
  // the handle.
  shell.value_of("disconnect");
  EXPECT_EQ(journal.calls().back(), "wgbp_release_handle");
}

// Makes one step of connect fail at a time, in the order the steps run. Each case expects the
// error text, the calls made up to the failing step, and the clean-up after it.
TEST_F(TunnelCommandsTest, AFailingStepDropsTheNewTunnelAndReleasesItsHandle) {
  struct Case {
    const char* scripted;
    std::string error;
    // What follows the handle request. It is empty when that request itself fails, since there is
    // then no handle to drop or release; in the other cases it ends with drop and release, even if
    // creating the tunnel failed.
    Lines calls_after_handle;
    // Log lines that must appear somewhere. A kill switch that cannot be set is logged and also
    // fails the connect, unlike a failed socket drop.
    Lines extra_lines;
  };
  const Lines give_back = {"wgb_drop_tunnel", "wgb_release_handle"};
  const Case cases[] = {
      {"HALVICOR_SDK_RESULT_wgb_get_handle_ex",
       "wgbooster returned a null transparent handle (ensure the matching WireSock driver is installed)",
       {},
       {}},
      {"HALVICOR_SDK_RESULT_wgb_create_tunnel_ex",
       "failed to create tunnel from supplied configuration",
       {"wgb_create_tunnel_ex", "wgb_drop_tunnel", "wgb_release_handle"},
       {}},
      {"HALVICOR_SDK_RESULT_wgb_set_network_lock_mode",
       "failed to set network lock (kill switch) mode",
       {"wgb_create_tunnel_ex", "wgb_set_network_lock_mode", "wgb_drop_tunnel", "wgb_release_handle"},
       {"connect: kill switch unavailable: failed to set network lock (kill switch) mode"}},
      {"HALVICOR_SDK_RESULT_wgb_start_tunnel",
       "failed to start tunnel",
       {"wgb_create_tunnel_ex", "wgb_set_network_lock_mode", "wgb_start_tunnel", "wgb_drop_tunnel",
        "wgb_release_handle"},
       {}},
  };
  load_sdk();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scripted);
    // Declared inside the loop so that the forced failure ends with its case. Left in place, it
    // would stop the next case at an earlier step than the one under test.
    testing::EnvOverrides fail;
    fail.set(c.scripted, "0");
    const auto calls_before = journal.calls().size();
    Lines lines = lines_of([&] {
      EXPECT_EQ(shell.error_of("connect", {{"configText", kConfig}, {"killSwitch", true}}), c.error);
    });
    auto calls = journal.calls();
    // Removes the calls of earlier cases and one more, the handle request. In the second case one
    // call came before, so two are erased and the rest begins with wgb_create_tunnel_ex.
    calls.erase(calls.begin(), calls.begin() + static_cast<std::ptrdiff_t>(calls_before) + 1);
    EXPECT_EQ(calls, c.calls_after_handle);
    for (const auto& extra : c.extra_lines) EXPECT_NE(std::find(lines.begin(), lines.end(), extra), lines.end());
    // Neither the success line nor another line with this beginning may appear after a failure.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const auto& l) { return l.starts_with("connect: tunnel"); }),
              0);
    // Nothing of the failed tunnel stays in the state, so the next case starts without one to take
    // down.
    EXPECT_EQ(status(), (json{{"connected", false}, {"active", false}, {"address", nullptr}}));
  }
  // Looks at the journal of all cases together, so the clean-up calls are covered too.
  for (const auto& entry : journal.entries()) EXPECT_FALSE(entry.contains("violations")) << entry;
}

TEST_F(TunnelCommandsTest, AFailedSocketDropIsOnlyLogged) {
  load_sdk();
  script.set("HALVICOR_SDK_RESULT_wgb_drop_all_tcp_sockets", "0");
  auto lines = lines_of([&] { EXPECT_EQ(connect(), "10.8.0.2"); });
  // The failure comes just before the success line, which shows that connect carried on after it.
  EXPECT_EQ(lines.end()[-2], "connect: drop_all_tcp_sockets failed (non-fatal): failed to drop tcp sockets");
  EXPECT_EQ(lines.back(), "connect: tunnel up (local ip 10.8.0.2)");
  EXPECT_EQ(status()["connected"], true);
}

TEST_F(TunnelCommandsTest, ABadTextOrAMissingSdkChangesNothing) {
  start_core_in_proxy_mode();
  // The proxy values as the running core has set them, which differ from the user's own. They must
  // still be in place at the end.
  const auto ours = settings.values();
  {
    auto lines = lines_of([&] {
      // The text has no [Peer] section and is refused before the plan is logged, hence no lines at
      // all.
      EXPECT_EQ(shell.error_of("connect", {{"configText", "[Interface]\nPrivateKey = k\nAddress = a\n"}}),
                "config is missing [Peer] PublicKey/AllowedIPs/Endpoint");
    });
    EXPECT_EQ(lines, Lines{});
  }
  // With a good text the plan is logged, then the stored load error becomes the rejection.
  shell.state.lock()->sdk_error = "WireSock Secure Connect is not installed (no wgbooster.dll found)";
  auto lines = lines_of([&] {
    EXPECT_EQ(shell.error_of("connect", {{"configText", kConfig}}),
              "WireSock Secure Connect is not installed (no wgbooster.dll found)");
  });
  EXPECT_EQ(lines, Lines{kPlan});
  // Core, saved proxy and settings are untouched: connect takes the running connection down only
  // once the text and the SDK have both proved usable. In another order, a typing error would cost
  // the user a working connection.
  EXPECT_EQ(shell.value_of("xray_status"), (json{{"running", true}, {"present", true}}));
  EXPECT_TRUE(shell.state.lock()->saved_proxy.has_value());
  EXPECT_EQ(settings.values(), ours);
}

// A core and a tunnel do not run together, so connect stops the core and puts the user's proxy
// back before it asks for a handle.
TEST_F(TunnelCommandsTest, ConnectReplacesACoreAndRestoresTheProxyQuietly) {
  load_sdk();
  start_core_in_proxy_mode();
  auto lines = lines_of([&] { EXPECT_EQ(connect(), "10.8.0.2"); });
  ASSERT_GE(lines.size(), 3U);
  EXPECT_EQ(lines[0], kPlan);
  EXPECT_EQ(lines[1], "xray: stopped (exit code: 1)");
  // The first SDK line follows the stopped core directly. A successful restore writes no line
  // here, while disconnect logs "sysproxy: restored".
  EXPECT_EQ(lines[2], "ffi: -> wgb_get_handle_ex");
  EXPECT_EQ(settings.values(), InternetSettingsFile::users_own());
  // Taken last, because the lock is then held until the test ends.
  auto inner = shell.state.lock();
  EXPECT_FALSE(inner->xray || inner->saved_proxy);
}

TEST_F(TunnelCommandsTest, ASecondConnectTakesTheFirstTunnelDownFirst) {
  load_sdk();
  connect();
  auto lines = lines_of([&] { connect(); });
  // Eight lines: the plan and seven for taking the old tunnel down. The ninth is the new handle
  // request, so two tunnels are never held at once.
  EXPECT_EQ(Lines(lines.begin(), lines.begin() + 8),
            (Lines{kPlan, "ffi: -> wgb_stop_tunnel", "ffi: <- wgb_stop_tunnel",
                   "ffi: -> wgb_drop_tunnel preserve=false", "ffi: <- wgb_drop_tunnel", "ffi: -> wgb_release_handle",
                   "ffi: <- wgb_release_handle", "disconnect: tunnel down"}));
  EXPECT_EQ(lines[8], "ffi: -> wgb_get_handle_ex");
}

TEST_F(TunnelCommandsTest, AProxyThatCannotBeWrittenBackStaysSavedAndIsTriedAgain) {
  load_sdk();
  start_core_in_proxy_mode();
  // Keeps the current values and adds only the failure, so the restore breaks at ProxyEnable with
  // error 5.
  auto store = json{{"values", settings.values()}, {"failWrite", {{"ProxyEnable", 5}}}};
  settings.write(store);
  auto lines = lines_of([&] { EXPECT_EQ(connect(), "10.8.0.2"); });
  EXPECT_EQ(lines[2], "sysproxy: restore failed: could not write ProxyEnable (error 5)");
  // The connect succeeds all the same. The saved values must survive it, as they are the only way
  // back to the user's settings.
  EXPECT_TRUE(shell.state.lock()->saved_proxy.has_value());

  // With the failure gone, disconnect tries the restore again, and does so before it takes the
  // tunnel down.
  store.erase("failWrite");
  settings.write(store);
  lines = lines_of([&] { EXPECT_EQ(shell.value_of("disconnect"), nullptr); });
  EXPECT_EQ(lines.front(), "sysproxy: restored");
  EXPECT_EQ(settings.values(), InternetSettingsFile::users_own());
}

TEST_F(TunnelCommandsTest, AConnectAfterTheExitCleanUpBringsNoTunnelUp) {
  load_sdk();
  exit_cleanup(shell.state);
  EXPECT_EQ(shell.error_of("connect", {{"configText", kConfig}}), "the program is exiting");
  // The refusal comes before the first SDK call. A tunnel started now would have nobody left to
  // take it down, since the clean-up has already run.
  EXPECT_EQ(journal.calls(), Lines{});
  EXPECT_FALSE(shell.state.lock()->tunnel.has_value());
}

TEST_F(TunnelCommandsTest, DisconnectTakesDownWhateverRuns) {
  // Nothing running: nothing to say.
  EXPECT_EQ(lines_of([&] { EXPECT_EQ(shell.value_of("disconnect"), nullptr); }), Lines{});

  start_core_in_proxy_mode();
  EXPECT_EQ(lines_of([&] { EXPECT_EQ(shell.value_of("disconnect"), nullptr); }),
            (Lines{"xray: stopped (exit code: 1)", "sysproxy: restored"}));
  EXPECT_EQ(settings.values(), InternetSettingsFile::users_own());

  // The library is loaded only at this point, so the two disconnects above also show that none is
  // needed while no tunnel is held.
  load_sdk();
  connect();
  auto lines = lines_of([&] { EXPECT_EQ(shell.value_of("disconnect"), nullptr); });
  EXPECT_EQ(lines.back(), "disconnect: tunnel down");
  EXPECT_EQ(status(), (json{{"connected", false}, {"active", false}, {"address", nullptr}}));
  EXPECT_EQ(journal.calls().back(), "wgb_release_handle");
  // Disconnect leaves no engine and no saved proxy behind, whichever of them was there.
  auto inner = shell.state.lock();
  EXPECT_FALSE(inner->tunnel || inner->xray || inner->saved_proxy);
}

// The state can hold a tunnel while the library is gone. Commands then fail with the load error,
// and disconnect forgets the tunnel although no SDK call can be made for it.
TEST_F(TunnelCommandsTest, WithoutTheSdkATunnelCannotBeGivenBackButIsForgotten) {
  load_sdk();
  connect();
  shell.state.lock()->sdk.reset();
  shell.state.lock()->sdk_error = "the load error";
  // connected comes from the tunnel held in the state, active from asking the SDK, so the two can
  // differ.
  EXPECT_EQ(status(), (json{{"connected", true}, {"active", false}, {"address", "10.8.0.2"}}));
  EXPECT_EQ(shell.error_of("tunnel_stats"), "the load error");
  EXPECT_EQ(shell.error_of("reset_network_lock"), "the load error");
  EXPECT_EQ(lines_of([&] { EXPECT_EQ(shell.error_of("disconnect"), "the protocol client was unloaded"); }), Lines{});
  // The load error is still stored, but a missing tunnel is reported first. This proves that the
  // failed disconnect removed it.
  EXPECT_EQ(shell.error_of("tunnel_stats"), "not connected");
}

TEST_F(TunnelCommandsTest, StatusAndStatisticsReadTheSdkWithoutLogging) {
  load_sdk();
  EXPECT_EQ(shell.error_of("tunnel_stats"), "not connected");
  connect();
  // The values follow the order of the reply's fields. The largest 64-bit count must arrive
  // without rounding, and nan becomes null because JSON has no such number.
  script.set("HALVICOR_SDK_STATE", "-1,1024,18446744073709551615,nan,35");
  auto lines = lines_of([&] {
    EXPECT_EQ(shell.value_of("tunnel_stats"), (json{{"timeSinceLastHandshake", -1},
                                                    {"txBytes", 1024},
                                                    {"rxBytes", 18446744073709551615ULL},
                                                    {"estimatedLoss", nullptr},
                                                    {"estimatedRtt", 35}}));
    // Set while the tunnel is up, so only active changes.
    script.set("HALVICOR_SDK_RESULT_wgb_get_tunnel_active", "0");
    EXPECT_EQ(status()["active"], false);
    EXPECT_EQ(shell.value_of("reset_network_lock"), nullptr);
  });
  // The page may ask for these often, and SDK lines for each query would flood the log.
  EXPECT_EQ(lines, Lines{});
  // This export begins with wg_ and not with the prefix of a tunnel mode.
  EXPECT_EQ(journal.calls().back(), "wg_reset_network_lock");
}

TEST_F(TunnelCommandsTest, MissingExportsOfTheQueries) {
  struct Case {
    const char* variant;
    const char* command;
    // One field serves both kinds of case; for a rejection it holds a JSON string that is unpacked
    // before the comparison.
    json expected;  // a reply, or the rejection text
    bool rejects;
  };
  const Case cases[] = {
      {"missing-wgb_get_tunnel_active", "connection_status",
       json{{"connected", true}, {"active", false}, {"address", "10.8.0.2"}}, false},
      {"missing-wgb_get_tunnel_state", "tunnel_stats", "missing symbol wgb_get_tunnel_state: GetProcAddress failed",
       true},
      {"missing-wg_reset_network_lock", "reset_network_lock", "GetProcAddress failed", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.variant);
    // Each case has its own state, so neither a tunnel nor a library is left over from the one
    // before.
    testing::CommandCaller fresh;
    fresh.state.lock()->sdk = testing::load_standin_sdk(c.variant);
    // Connect works without the export, so its absence shows only when the query runs. For
    // connection_status it then means not active; the other two commands are rejected.
    EXPECT_EQ(fresh.value_of("connect", {{"configText", kConfig}}), "10.8.0.2");
    if (c.rejects) {
      EXPECT_EQ(fresh.error_of(c.command), c.expected.get<std::string>());
    } else {
      EXPECT_EQ(fresh.value_of(c.command), c.expected);
    }
  }
}

TEST_F(TunnelCommandsTest, QuitCleansUpAndThenAsksTheShellToEnd) {
  load_sdk();
  connect();
  settings.write({{"values", InternetSettingsFile::users_own()}});
  {
    // The rare state with both engines held, as a restore that failed can leave it.
    auto inner = shell.state.lock();
    // Started directly, since the connect command would have stopped a core and xray_start is not
    // meant to leave a tunnel beside it.
    auto core = proxy::spawn_xray(testing::standin_xray(), "{}", 10853);
    ASSERT_TRUE(core.ok()) << core.error();
    inner->xray = std::move(core.value());
    // The call answers the settings it replaced. Keeping them as saved_proxy is what allows the
    // clean-up to bring the user's values back.
    inner->saved_proxy = proxy::set_system_proxy("127.0.0.1:10809").value();
  }
  auto lines = lines_of([&] { EXPECT_EQ(shell.value_of("quit_app"), nullptr); });
  // The shell is asked to end exactly once, with code 0.
  EXPECT_EQ(shell.app.exits, std::vector<int>{0});
  // Core first, then the proxy, then the tunnel.
  EXPECT_EQ(lines,
            (Lines{"xray: stopped (exit code: 1)", "sysproxy: restored", "ffi: -> wgb_stop_tunnel",
                   "ffi: <- wgb_stop_tunnel", "ffi: -> wgb_drop_tunnel preserve=false", "ffi: <- wgb_drop_tunnel",
                   "ffi: -> wgb_release_handle", "ffi: <- wgb_release_handle", "disconnect: tunnel down"}));
  EXPECT_EQ(settings.values(), InternetSettingsFile::users_own());
  auto inner = shell.state.lock();
  EXPECT_FALSE(inner->tunnel || inner->xray || inner->saved_proxy);
  // The mark stays set, so a connect arriving after this is refused.
  EXPECT_TRUE(inner->exiting);
}

}  // namespace
}  // namespace halvicor::tunnel
