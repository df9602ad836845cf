// The window's close request, the tray and the exits, with a fake shell: what
// each asks of the shell and what it leaves running.
#include "program/window_tray.hpp"

#include <gtest/gtest.h>

#include "app/minimize_to_tray.hpp"
#include "program/exit_cleanup.hpp"
#include "program/startup.hpp"
#include "support/command_caller.hpp"
#include "support/global_fake_app.hpp"
#include "support/internet_settings_file.hpp"
#include "support/standin_sdk.hpp"

namespace halvicor {
namespace {

using Strings = std::vector<std::string>;
using testing::InternetSettingsFile;

// The connect command answers with the Address given here, without its /32.
const std::string kConfig =
    "[Interface]\nPrivateKey = k\nAddress = 10.8.0.2/32\n[Peer]\nPublicKey = p\nAllowedIPs = 0.0.0.0/0\n"
    "Endpoint = vpn.example:51820\n";

// Gives each test a fake shell with its tray and close handler already made. Tests act through the
// stored callbacks, as the real shell would, and then read what the fake recorded: window actions,
// events, exits and restarts.
class WindowTrayTest : public testing::SdkCallTest {
 protected:
  testing::CommandCaller shell;
  // Refers into `shell`, so it has to be declared after it.
  testing::FakeApp& app = shell.app;
  InternetSettingsFile settings{folder.path()};

  void SetUp() override {
    // The flag belongs to the whole process and several tests turn it off, so it is set before and
    // after each one.
    set_minimize_to_tray_flag(true);
    ASSERT_TRUE(create_tray_and_close_handler(app, shell.state).ok());
    // Leaves the tests to compare only the actions they cause themselves.
    app.window_actions.clear();
  }
  void TearDown() override { set_minimize_to_tray_flag(true); }

  void tunnel_up() { tunnel_up(shell); }
  // The SDK must be in the state before the connect command runs. The lock on the state is held
  // only for that one statement and is released before the call.
  static void tunnel_up(testing::CommandCaller& caller) {
    caller.state.lock()->sdk = testing::load_standin_sdk();
    ASSERT_EQ(caller.value_of("connect", {{"configText", kConfig}}), "10.8.0.2");
  }
  // The user's own proxy values are written first, so that starting the core replaces them and a
  // clean-up has something to put back.
  void core_in_proxy_mode() {
    settings.write({{"values", InternetSettingsFile::users_own()}});
    ASSERT_EQ(shell.value_of("xray_start", {{"configJson", "{}"}, {"proxyAddress", "127.0.0.1:10809"}}), nullptr);
  }
  // True means that the window may close, false that the program keeps it.
  bool close_request() { return app.close_handler(); }
  void choose(const std::string& item) { app.tray->on_menu_item(item); }

  Strings events() const {
    Strings names;
    for (const auto& e : app.emitted) names.push_back(e.event);
    return names;
  }
  // One lock covers all three reads, so they describe the same moment.
  bool nothing_left() {
    auto inner = shell.state.lock();
    return !inner->tunnel && !inner->xray && !inner->saved_proxy;
  }
};

TEST_F(WindowTrayTest, SetupMakesTheTrayAndAttachesTheCloseHandler) {
  ASSERT_TRUE(app.tray.has_value());
  EXPECT_EQ(app.tray->id, "main-tray");
  EXPECT_EQ(app.tray->tooltip, "Halvicor");
  ASSERT_EQ(app.tray->menu.size(), 2U);
  EXPECT_EQ(app.tray->menu[0].id, "show");
  EXPECT_EQ(app.tray->menu[0].text, "Show");
  EXPECT_EQ(app.tray->menu[1].id, "quit");
  EXPECT_EQ(app.tray->menu[1].text, "Quit");
  EXPECT_TRUE(app.close_handler);
}

TEST_F(WindowTrayTest, ATrayThatCannotBeMadeFailsStartUpAndAMissingWindowDoesNot) {
  testing::QuietSdkSearch quiet;
  // This fake is shared by the whole test program, so the failure text and the missing window are
  // both undone again.
  auto& global = testing::global_fake_app();
  global.tray_failure = "no tray for you";
  SdkState state;
  auto failed = setup_hook(testing::global_fake_app_handle(), state);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), "no tray for you");
  global.tray_failure.clear();

  global.has_window = false;
  // Removes a handler that an earlier test may have left, so the check below shows that none was
  // attached this time.
  global.close_handler = nullptr;
  EXPECT_TRUE(setup_hook(testing::global_fake_app_handle(), state).ok());
  EXPECT_FALSE(global.close_handler);
  global.has_window = true;
}

TEST_F(WindowTrayTest, ClosingWhileMinimizeToTrayIsOnOnlyHides) {
  tunnel_up();
  // The close is refused and the tunnel stays up. No question goes to the page, because hiding the
  // window ends nothing.
  EXPECT_FALSE(close_request());
  EXPECT_EQ(app.window_actions, Strings{"hide"});
  EXPECT_EQ(events(), Strings{});
  EXPECT_TRUE(app.exits.empty());
  EXPECT_EQ(shell.value_of("connection_status")["connected"], true);
  choose("show");
  EXPECT_EQ(app.window_actions, (Strings{"hide", "show"}));
}

TEST_F(WindowTrayTest, ClosingOrQuittingWithATunnelUpAsksThePage) {
  tunnel_up();
  set_minimize_to_tray_flag(false);
  EXPECT_FALSE(close_request());
  choose("quit");
  // One "show" for the close and one for the menu item: the window has to be visible for the page
  // to ask its question. Nothing ends until the page answers.
  EXPECT_EQ(app.window_actions, (Strings{"show", "show"}));
  EXPECT_EQ(events(), (Strings{"confirm-quit", "confirm-quit"}));
  EXPECT_TRUE(app.emitted[0].payload.is_null());
  EXPECT_TRUE(app.exits.empty());
  EXPECT_EQ(shell.value_of("connection_status")["connected"], true);
}

TEST_F(WindowTrayTest, WithoutATunnelCloseAndQuitEndTheProgramAfterTheCleanUp) {
  struct Case {
    const char* name;
    bool minimize_to_tray;
    bool from_tray;
  };
  // The tray case leaves minimize-to-tray on, to show that the setting changes what a close does
  // but not what Quit does.
  const Case cases[] = {{"close request", false, false}, {"tray quit", true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both cases share one state, and the clean-up of the first leaves `exiting` set.
    shell.state.lock()->exiting = false;
    set_minimize_to_tray_flag(c.minimize_to_tray);
    app.exits.clear();
    app.emitted.clear();
    core_in_proxy_mode();
    if (c.from_tray) {
      choose("quit");
    } else {
      EXPECT_TRUE(close_request()) << "the window may close";
    }
    EXPECT_EQ(app.exits, std::vector<int>{0});
    EXPECT_EQ(events(), Strings{}) << "an Xray core is not worth a question";
    EXPECT_TRUE(nothing_left());
    // The system proxy is back to what the user had before the core started.
    EXPECT_EQ(settings.values(), InternetSettingsFile::users_own());
    EXPECT_EQ(testing::log_messages_starting("sysproxy: ").back(), "sysproxy: restored");
  }
}

TEST_F(WindowTrayTest, WithoutASystemTrayACloseActsAsIfMinimizeToTrayWereOff) {
  struct Case {
    const char* name;
    bool system_tray;
    bool minimize_to_tray;
    bool tunnel;
    bool closes;
    Strings window_actions;
    Strings events;
    std::vector<int> exits;
    size_t why_lines;
  };
  const Strings asks{"confirm-quit"};
  // Without a tray a close acts like the matching row with minimize off. Only the two rows where
  // the setting is on but no tray exists give a reason in the log, because only there does the
  // program depart from what the user chose.
  const Case cases[] = {
      {"tray, minimize on, tunnel up", true, true, true, false, {"hide"}, {}, {}, 0},
      {"tray, minimize on, no tunnel", true, true, false, false, {"hide"}, {}, {}, 0},
      {"tray, minimize off, tunnel up", true, false, true, false, {"show"}, asks, {}, 0},
      {"tray, minimize off, no tunnel", true, false, false, true, {}, {}, {0}, 0},
      {"no tray, minimize on, tunnel up", false, true, true, false, {"show"}, asks, {}, 1},
      {"no tray, minimize on, no tunnel", false, true, false, true, {}, {}, {0}, 1},
      {"no tray, minimize off, tunnel up", false, false, true, false, {"show"}, asks, {}, 0},
      {"no tray, minimize off, no tunnel", false, false, false, true, {}, {}, {0}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new caller for each case, since the reason is logged only once per run: two of the rows
    // each expect a line of their own.
    testing::CommandCaller caller;
    ASSERT_TRUE(create_tray_and_close_handler(caller.app, caller.state).ok());
    caller.app.system_tray = c.system_tray;
    set_minimize_to_tray_flag(c.minimize_to_tray);
    if (c.tunnel) tunnel_up(caller);
    // The log keeps growing over the cases, so only the lines added by this close are counted.
    const auto lines_before = testing::log_messages_starting("window: ").size();

    EXPECT_EQ(caller.app.close_handler(), c.closes);
    EXPECT_EQ(caller.app.window_actions, c.window_actions);
    Strings names;
    for (const auto& e : caller.app.emitted) names.push_back(e.event);
    EXPECT_EQ(names, c.events);
    EXPECT_EQ(caller.app.exits, c.exits);
    EXPECT_EQ(is_connected(caller.state), c.tunnel) << "only the page's confirmation takes a tunnel down";
    EXPECT_EQ(testing::log_messages_starting("window: ").size() - lines_before, c.why_lines);
  }
}

TEST_F(WindowTrayTest, TheLogSaysOncePerRunWhyACloseDoesNotHide) {
  tunnel_up();
  app.system_tray = false;
  EXPECT_FALSE(close_request());
  EXPECT_FALSE(close_request());
  EXPECT_EQ(events(), (Strings{"confirm-quit", "confirm-quit"}));
  EXPECT_EQ(testing::log_messages_starting("window: "),
            Strings{"window: closing the window quits because no system tray is available"});

  // A tray that comes back hides the window again, and the next close without
  // it does not repeat the reason.
  app.system_tray = true;
  EXPECT_FALSE(close_request());
  app.system_tray = false;
  EXPECT_FALSE(close_request());
  // Four closes in order: two without a tray ask the page, the one with a tray hides, and the last
  // asks again.
  EXPECT_EQ(app.window_actions, (Strings{"show", "show", "hide", "show"}));
  EXPECT_EQ(testing::log_messages_starting("window: ").size(), 1U);
}

TEST_F(WindowTrayTest, ClicksOnTheIconAndOtherMenuIds) {
  app.tray->on_icon_event(TrayIconEvent::right_click);
  app.tray->on_icon_event(TrayIconEvent::middle_click);
  app.tray->on_icon_event(TrayIconEvent::double_click);
  // A menu id that the program does not know is ignored.
  choose("settings");
  EXPECT_EQ(app.window_actions, Strings{});
  app.tray->on_icon_event(TrayIconEvent::left_click);
  // Starting the program a second time brings the window forward, just as a left click on the icon
  // does.
  on_second_instance(app);
  EXPECT_EQ(app.window_actions, (Strings{"show", "show"}));
  EXPECT_TRUE(app.exits.empty());
}

TEST_F(WindowTrayTest, TrayLabelsReplaceTheTextsAndKeepTheIds) {
  // The ampersand must come through as written, though some menus read it as a shortcut mark.
  EXPECT_EQ(shell.value_of("set_tray_labels", {{"labels", {{"show", "نمایش Halvicor"}, {"quit", "خروج & بستن"}}}}),
            nullptr);
  ASSERT_EQ(app.tray->menu.size(), 2U);
  EXPECT_EQ(app.tray->menu[0].id, "show");
  EXPECT_EQ(app.tray->menu[0].text, "نمایش Halvicor");
  EXPECT_EQ(app.tray->menu[1].id, "quit");
  EXPECT_EQ(app.tray->menu[1].text, "خروج & بستن");
  // The id still selects the action after the text has changed.
  choose("show");
  EXPECT_EQ(app.window_actions, Strings{"show"});

  EXPECT_EQ(shell.error_of("set_tray_labels", {{"labels", {{"show", "Show"}}}}),
            "invalid args `labels` for command `set_tray_labels`: missing field `quit`");
  app.tray_failure = "the menu could not be made";
  EXPECT_EQ(shell.error_of("set_tray_labels", {{"labels", {{"show", "a"}, {"quit", "b"}}}}),
            "the menu could not be made");
  // A menu that could not be made leaves the old labels in place.
  EXPECT_EQ(app.tray->menu[1].text, "خروج & بستن");

  // This caller never had a tray made, so there is nothing to relabel.
  testing::CommandCaller without_tray;
  EXPECT_EQ(without_tray.error_of("set_tray_labels", {{"labels", {{"show", "a"}, {"quit", "b"}}}}),
            "the tray icon is not available");
}

TEST_F(WindowTrayTest, RelaunchCleansUpThenRestarts) {
  tunnel_up();
  EXPECT_EQ(shell.call("relaunch").ok(), true);
  EXPECT_EQ(app.restarts, 1);
  // A restart takes the place of an exit, so no exit code is recorded beside it.
  EXPECT_TRUE(app.exits.empty());
  EXPECT_TRUE(nothing_left());
  // The tunnel's end is the last thing logged, so nothing is written after the clean-up.
  EXPECT_EQ(testing::log_messages().back(), "disconnect: tunnel down");
}

TEST_F(WindowTrayTest, TheCleanUpRunsOnceInEffect) {
  tunnel_up();
  exit_cleanup(shell.state);
  // The second clean-up must neither call the SDK nor log again, so that two ways out of the
  // program may both run it.
  const auto calls = journal.calls().size();
  const auto lines = testing::log_messages().size();
  exit_cleanup(shell.state);
  EXPECT_EQ(journal.calls().size(), calls);
  EXPECT_EQ(testing::log_messages().size(), lines);
  EXPECT_TRUE(shell.state.lock()->exiting);
}

}  // namespace
}  // namespace halvicor
