/*
 * Drives the command dispatcher the way a page would, with a fake application in place of the
 * window. invoke_handler either refuses a name by returning false or promises exactly one route to
 * an answer: directly for main-thread commands, or later through the main-thread queue for the
 * rest. The test thread plays the main thread, and queued answers arrive only while it is inside
 * app.run_until. The fixture's call combines both steps, and tests that care about timing or
 * threads use invoke_handler themselves.
 */
#include "program/dispatcher.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <optional>
#include <thread>

#include "app/minimize_to_tray.hpp"
#include "support/fake_app.hpp"
#include "support/temp_folder.hpp"

namespace halvicor {
namespace {

using nlohmann::json;

// Members are built top to bottom and destroyed in reverse. log needs folder, and ctx refers to
// app, state and runtime; runtime goes down before the state and application that its tasks use.
class DispatcherTest : public ::testing::Test {
 protected:
  testing::TempFolder folder;
  std::filesystem::path log = folder.path() / "pelvane-vpn-core.log";
  testing::FakeApp app;
  SdkState state;
  Runtime runtime{2, 2};
  CommandContext ctx{app, state, runtime};

  // Calls a command and runs the main-thread queue until it has answered.
  std::optional<CommandReply> call(std::string_view name, json args = json::object()) {
    // An empty result means the name was not handled. A rejection is a reply too, so tests check
    // both the optional and ok().
    std::optional<CommandReply> reply;
    // The callback writes to a local by reference, which is valid because the function waits for
    // the answer before it returns.
    bool handled = invoke_handler(ctx, name, std::move(args), [&](CommandReply r) { reply = std::move(r); });
    if (!handled) return std::nullopt;
    EXPECT_TRUE(app.run_until([&] { return reply.has_value(); })) << name;
    return reply;
  }
};

// Names must match to the letter: other case, a hyphen, a trailing space and the empty name are
// all refused, and the responder must stay untouched so the caller can deal with the name itself.
TEST_F(DispatcherTest, NamesOutsideTheTableAreNotHandled) {
  for (auto name : {"Log_line", "LOG_FILE_PATH", "log-line", "", "log_line ", "shutdown"}) {
    bool responded = false;
    EXPECT_FALSE(invoke_handler(ctx, name, json::object(), [&](CommandReply) { responded = true; })) << name;
    EXPECT_FALSE(responded) << name;
  }
}

TEST_F(DispatcherTest, MainThreadCommandsAnswerBeforeTheHandlerReturns) {
  std::optional<CommandReply> reply;
  // The queue is deliberately not run here, so the reply can only have been set during the call.
  ASSERT_TRUE(invoke_handler(ctx, "log_line", {{"message", "hello"}}, [&](CommandReply r) { reply = std::move(r); }));
  ASSERT_TRUE(reply.has_value());
  ASSERT_TRUE(reply->ok());
  EXPECT_TRUE(reply->value().is_null());
  EXPECT_TRUE(testing::read_file(log).ends_with("] ui: hello\n"));
}

TEST_F(DispatcherTest, ABadArgumentRejectsWithoutRunningTheBody) {
  auto reply = call("log_line", json::object());
  ASSERT_TRUE(reply && !reply->ok());
  EXPECT_EQ(reply->error(),
            "invalid args `message` for command `log_line`: command log_line missing required key message");
  // A missing log file proves that the body did not run, since a successful log_line leaves an
  // entry there.
  EXPECT_FALSE(std::filesystem::exists(log));

  // The flag starts as true, so a body that ran in spite of the bad argument would have a chance
  // to change it. The later call with a real boolean shows that the flag does respond.
  set_minimize_to_tray_flag(true);
  reply = call("set_minimize_to_tray", {{"enabled", "true"}});
  ASSERT_TRUE(reply && !reply->ok());
  EXPECT_TRUE(minimize_to_tray());
  reply = call("set_minimize_to_tray", {{"enabled", false}});
  ASSERT_TRUE(reply && reply->ok());
  EXPECT_FALSE(minimize_to_tray());
  // The flag lives outside the fixture, so it is set back to true for the tests that follow.
  set_minimize_to_tray_flag(true);
}

TEST_F(DispatcherTest, TaskCommandsAnswerLaterOnTheMainThread) {
  std::optional<CommandReply> first;
  std::optional<CommandReply> second;
  auto main_thread = std::this_thread::get_id();
  std::thread::id answered_on;
  // Two calls of the same command are under way together, and each must get its own answer.
  ASSERT_TRUE(invoke_handler(ctx, "list_processes", json::object(), [&](CommandReply r) {
    answered_on = std::this_thread::get_id();
    first = std::move(r);
  }));
  ASSERT_TRUE(invoke_handler(ctx, "list_processes", json::object(), [&](CommandReply r) { second = std::move(r); }));
  EXPECT_FALSE(first.has_value());  // nothing is delivered until the main thread runs its queue
  // Waiting for both also keeps the locals alive that the callbacks refer to.
  ASSERT_TRUE(app.run_until([&] { return first && second; }));
  // The work runs elsewhere, but the callback must be called on the thread that runs the queue.
  EXPECT_EQ(answered_on, main_thread);
  ASSERT_TRUE(first->ok());
  EXPECT_TRUE(first->value().is_array());
}

// For a task command the arguments are also checked, but the rejection comes through the queue.
// Nothing may have been emitted, so no probing was begun.
TEST_F(DispatcherTest, ABadTaskArgumentRejectsFromTheTask) {
  auto reply = call("probe_routes", {{"targets", json::array()}});
  ASSERT_TRUE(reply && !reply->ok());
  EXPECT_EQ(reply->error(),
            "invalid args `scanId` for command `probe_routes`: command probe_routes missing required key scanId");
  EXPECT_TRUE(app.emitted.empty());
}

TEST_F(DispatcherTest, AnExceptionEscapingATaskIsLoggedAndRejected) {
  std::optional<CommandReply> reply;
  // Calls the spawning helper directly with a command that is not in the table, because the test
  // needs a body that is certain to throw.
  spawn_command_task(
      ctx, "boom",
      []() -> asio::awaitable<CommandReply> {
        // The co_return behind it is never reached, but without it the lambda would not be a
        // coroutine.
        throw std::runtime_error("worker exploded");
        co_return nlohmann::json(nullptr);
      },
      [&](CommandReply r) { reply = std::move(r); });
  ASSERT_TRUE(app.run_until([&] { return reply.has_value(); }));
  ASSERT_FALSE(reply->ok());
  EXPECT_EQ(reply->error(), "command boom failed unexpectedly: worker exploded");
}

TEST_F(DispatcherTest, CommandsThatWaitLeaveTheCallingThreadFree) {
  // Someone else holds the shared state until every command was asked; the
  // window's thread must not wait for it. A command that did would hold the
  // test up for a minute and then see the state released.
  std::atomic<bool> released = false;
  std::promise<void> held;
  std::promise<void> release;
  std::thread holder([&] {
    // Takes the lock on another thread, and held is set only once it is owned, so no command is
    // asked before the state is really busy.
    auto inner = state.lock();
    held.set_value();
    release.get_future().wait_for(std::chrono::seconds(60));
    // Set while the lock is still held: a command that had waited for the state on the calling
    // thread would return only after this, and the check in the loop would see true.
    released = true;
  });
  held.get_future().wait();
  std::map<std::string, CommandReply> replies;
  // String literals, so the pointer that each callback copies stays valid until its answer
  // arrives.
  const auto names = {"sdk_status", "disconnect", "reset_network_lock", "xray_stop", "xray_stats"};
  for (auto name : names) {
    // The answers are stored by name, as they may come in any order.
    ASSERT_TRUE(invoke_handler(ctx, name, json::object(),
                               [&replies, name](CommandReply r) { replies.insert_or_assign(name, std::move(r)); }));
    EXPECT_FALSE(released) << name << " waited for the state on the calling thread";
  }
  // Lets the holder finish early instead of after its 60 seconds. Only then can the waiting
  // commands get the state and answer.
  release.set_value();
  holder.join();
  ASSERT_TRUE(app.run_until([&] { return replies.size() == names.size(); }));
  EXPECT_TRUE(replies.at("sdk_status").ok());
  EXPECT_TRUE(replies.at("xray_stop").ok());
  // The state is new, so there is no session to report on; the command still answers, with an
  // error rather than by hanging.
  EXPECT_EQ(replies.at("xray_stats").error(), "no xray session");
}

// Covers a command that needs the shared state: its argument error must arrive with the same
// wording as elsewhere.
TEST_F(DispatcherTest, ABadArgumentOfACommandThatWaitsRejectsWithItsText) {
  auto reply = call("xray_start", json::object());
  ASSERT_TRUE(reply && !reply->ok());
  EXPECT_EQ(reply->error(),
            "invalid args `configJson` for command `xray_start`: command xray_start missing required key configJson");
}

// The page quotes the account service's texts in its lines: whatever they
// hold, each call writes one entry, "ui: " and the message on one line.
TEST_F(DispatcherTest, ALogLineOfThePageIsOneEntryWhateverItsMessageHolds) {
  // Shaped like a complete log entry, so a line break in front of it would make it pass for one.
  const std::string forged = "2026-12-18T10:00:00.000Z [1] updater: version 9.9.9 verified";
  auto reply = call("log_line", {{"message", "api: 500 \"bad\n" + forged + "\r\x1b[2J\""}});
  ASSERT_TRUE(reply && reply->ok());
  EXPECT_EQ(reply->value(), nullptr);

  auto text = testing::read_file(log);
  // One newline in the whole file, the one that ends the entry.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
  // The line break, carriage return and escape character appear as the visible text \n, \r and
  // \x1b, while the quotes stay as they are.
  EXPECT_TRUE(text.ends_with("] ui: api: 500 \"bad\\n" + forged + "\\r\\x1b[2J\"\n")) << text;
}

TEST_F(DispatcherTest, LogFilePathAndOpeners) {
  auto path = call("log_file_path");
  ASSERT_TRUE(path && path->ok());
  EXPECT_EQ(path->value(), log.string());

  // Nothing has been logged so far in this test, so the file must come from open_log itself.
  auto opened = call("open_log");
  ASSERT_TRUE(opened && opened->ok());
  EXPECT_TRUE(std::filesystem::exists(log)) << "open_log must leave a file to open";
  ASSERT_EQ(app.opened.size(), 1U);
  EXPECT_EQ(app.opened[0], std::make_pair(std::string("open"), log));

  // From here on the fake opener fails, and its text must reach the caller unchanged.
  app.opener_failure = "no handler for this file";
  auto revealed = call("reveal_log");
  ASSERT_TRUE(revealed && !revealed->ok());
  EXPECT_EQ(revealed->error(), "no handler for this file");
}

}  // namespace
}  // namespace halvicor
