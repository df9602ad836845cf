/*
 * Drives set_system_proxy, restore_system_proxy and restore_saved_proxy against a JSON file that
 * takes the place of the system's Internet Settings. An environment variable points the code at
 * the file. Each test writes a starting store, makes its calls, and reads the file back for the
 * values left behind and the change notices sent. The file can also carry rules such as failOpen
 * and failWrite, which make a chosen step fail with a given error number.
 */
#include "proxy/system_proxy.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "proxy/saved_proxy.hpp"
#include "support/log_messages.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_folder.hpp"

namespace halvicor::proxy {
namespace {

using nlohmann::json;
using testing::log_messages_starting;
using testing::read_file;
using testing::ScopedEnv;
using testing::TempFolder;

// These match the Windows registry types REG_SZ, REG_EXPAND_SZ, REG_BINARY and REG_DWORD.
constexpr int kText = 1;
constexpr int kExpandText = 2;
constexpr int kBinary = 3;
constexpr int kNumber = 4;
const json kSettingsChanged = 39;
const json kRefresh = 37;

// ASCII text as the system stores it: UTF-16 little-endian, then one NUL unit.
std::string stored_text(std::string_view ascii) {
  std::string hex;
  // The low byte comes first, so "a" gives 6100. The fixed zero high byte is right for ASCII only.
  for (char c : ascii) hex += fmt::format("{:02x}00", static_cast<unsigned char>(c));
  // Empty text therefore still has two bytes, which sets it apart from a value with no data.
  return hex + "0000";
}

json value(int type, std::string hex) { return {{"type", type}, {"data", std::move(hex)}}; }

// The order of the members matters: the path is built from the folder and the variable from the
// path. Destruction runs the other way, so the variable goes before the folder does.
class SystemProxyTest : public ::testing::Test {
 protected:
  // Replaces the whole file, with its rules and earlier notices. The temporary stream closes at
  // the end of the statement, so the text is on disk before the code under test reads it.
  void write_store(json store) { std::ofstream(store_path_) << store.dump(); }
  json store() { return json::parse(read_file(store_path_)); }
  json values() { return store()["values"]; }
  // A store with no notices key counts as an empty list, so tests can compare it directly.
  json notices() { return store().value("notices", json::array()); }

  TempFolder folder_;
  std::filesystem::path store_path_ = folder_.path() / "internet-settings.json";
  ScopedEnv store_env_{"HALVICOR_INTERNET_SETTINGS", store_path_.string()};
};

TEST_F(SystemProxyTest, AUserWithoutValuesGetsThemAndLosesThemAgain) {
  write_store({{"values", json::object()}});
  auto snapshot = set_system_proxy("127.0.0.1:10809");
  ASSERT_TRUE(snapshot.ok()) << snapshot.error();
  // All three fields are empty, which records that the values did not exist, not that they were
  // blank.
  EXPECT_EQ(snapshot.value(), ProxySnapshot{});
  EXPECT_EQ(values(), (json{{"ProxyServer", value(kText, stored_text("127.0.0.1:10809"))},
                            {"ProxyOverride", value(kText, stored_text(kProxyBypassList))},
                            {"ProxyEnable", value(kNumber, "01000000")}}));
  EXPECT_EQ(notices(), (json{kSettingsChanged, kRefresh}));

  ASSERT_TRUE(restore_system_proxy(snapshot.value()).ok());
  // Restoring an absent field deletes the value, so nothing that was set remains.
  EXPECT_EQ(values(), json::object());
  // Notices add up in the file: one pair from setting and one from restoring.
  EXPECT_EQ(notices(), (json{kSettingsChanged, kRefresh, kSettingsChanged, kRefresh}));
}

TEST_F(SystemProxyTest, AProxyThatWasOffComesBackOffWithItsServer) {
  json before = {{"ProxyEnable", value(kNumber, "00000000")},
                 {"ProxyServer", value(kText, stored_text("corp:8080"))},
                 {"ProxyOverride", value(kText, stored_text("<local>"))}};
  write_store({{"values", before}});
  auto snapshot = set_system_proxy("127.0.0.1:10809");
  ASSERT_TRUE(snapshot.ok()) << snapshot.error();
  // The fields are server, bypass list and enable flag, in that order. The 0 is a stored value
  // here, unlike an absent one.
  EXPECT_EQ(snapshot.value(), (ProxySnapshot{"corp:8080", "<local>", 0}));
  ASSERT_TRUE(restore_system_proxy(snapshot.value()).ok());
  EXPECT_EQ(values(), before);
}

TEST_F(SystemProxyTest, StoredBytesAreReadByTheTextAndNumberRules) {
  struct Case {
    const char* name;
    json stored;  // "values"
    ProxySnapshot expected;
  };
  // Text is read as little-endian 16-bit units: 610062 gives 0x0061 and then 0x0062 with its high
  // byte filled in, hence "ab". Numbers go by size and not by type, and short ones are
  // zero-extended: bytes 05 01 give 0x0105, and the text bytes 31 00 32 00 give 0x00320031, while
  // eight bytes count as absent.
  const Case cases[] = {
      {"a single NUL unit is an empty text", {{"ProxyServer", value(kText, "0000")}}, {"", {}, {}}},
      {"zero bytes count as absent", {{"ProxyServer", value(kText, "")}}, {}},
      {"no NUL: the whole content", {{"ProxyServer", value(kText, "61006200")}}, {"ab", {}, {}}},
      {"text ends at the first NUL", {{"ProxyServer", value(kText, "61000000620000")}}, {"a", {}, {}}},
      {"odd byte count: the last unit takes a zero high byte",
       {{"ProxyServer", value(kText, "610062")}},
       {"ab", {}, {}}},
      {"unpaired surrogate becomes U+FFFD",
       {{"ProxyOverride", value(kText, "3dd878000000")}},
       {{}, "\xEF\xBF\xBDx", {}}},
      {"any type holds text",
       {{"ProxyServer", value(kBinary, "78000000")}, {"ProxyOverride", value(kExpandText, "7900")}},
       {"x", "y", {}}},
      {"number of another type but four bytes", {{"ProxyEnable", value(kBinary, "01000000")}}, {{}, {}, 1}},
      {"number of two bytes", {{"ProxyEnable", value(kNumber, "0501")}}, {{}, {}, 0x105}},
      {"number larger than four bytes is absent", {{"ProxyEnable", value(kNumber, "0100000000000000")}}, {}},
      {"a number as text bytes", {{"ProxyEnable", value(kText, "31003200")}}, {{}, {}, 0x00320031}},
  };
  for (const auto& c : cases) {
    // Written anew for each case, because the call below overwrites the values it has just read.
    write_store({{"values", c.stored}});
    auto snapshot = set_system_proxy("127.0.0.1:10809");
    ASSERT_TRUE(snapshot.ok()) << c.name << ": " << snapshot.error();
    EXPECT_EQ(snapshot.value(), c.expected) << c.name;
  }
}

TEST_F(SystemProxyTest, RestoreWritesNumbersAsDwordsAndEmptyTextAsOneNul) {
  write_store({{"values", json::object()}});
  // Empty text is written as a value, while the absent bypass list leaves no entry at all.
  ASSERT_TRUE(restore_system_proxy({"", std::nullopt, 1}).ok());
  EXPECT_EQ(values(), (json{{"ProxyEnable", value(kNumber, "01000000")}, {"ProxyServer", value(kText, "0000")}}));
}

TEST_F(SystemProxyTest, FailuresStopAtTheFirstFailingStepWithoutNotice) {
  struct Case {
    const char* name;
    json rules;
    bool restoring;
    std::string error;
    json values_after;
  };
  const json old_values = {{"ProxyEnable", value(kNumber, "00000000")},
                           {"ProxyServer", value(kText, stored_text("old:1"))},
                           {"ProxyOverride", value(kText, stored_text("old"))}};
  // The absent bypass list would delete ProxyOverride, so finding "old" still there shows that a
  // restore stopped before that step.
  const ProxySnapshot saved{"saved:2", std::nullopt, 1};
  // The values left behind show the order of the writes. Setting goes server, bypass list, enable
  // flag, so a failure part way leaves the old flag in place. Restoring starts with the flag: when
  // ProxyServer fails, ProxyEnable is already 1 and the other two are still old. Nothing is rolled
  // back in either direction.
  const Case cases[] = {
      {"set: the key does not open",
       {{"failOpen", 5}},
       false,
       "could not open Internet Settings (error 5)",
       old_values},
      {"set: a write fails, earlier ones stay",
       {{"failWrite", {{"ProxyOverride", 5}}}},
       false,
       "could not write ProxyOverride (error 5)",
       {{"ProxyEnable", value(kNumber, "00000000")},
        {"ProxyServer", value(kText, stored_text("127.0.0.1:10809"))},
        {"ProxyOverride", value(kText, stored_text("old"))}}},
      {"set: the number write fails",
       {{"failWrite", {{"ProxyEnable", 1460}}}},
       false,
       "could not write ProxyEnable (error 1460)",
       {{"ProxyEnable", value(kNumber, "00000000")},
        {"ProxyServer", value(kText, stored_text("127.0.0.1:10809"))},
        {"ProxyOverride", value(kText, stored_text(kProxyBypassList))}}},
      {"restore: the key does not open",
       {{"failOpen", 2}},
       true,
       "could not open Internet Settings (error 2)",
       old_values},
      {"restore: a write fails, later values untouched",
       {{"failWrite", {{"ProxyServer", 5}}}},
       true,
       "could not write ProxyServer (error 5)",
       {{"ProxyEnable", value(kNumber, "01000000")},
        {"ProxyServer", value(kText, stored_text("old:1"))},
        {"ProxyOverride", value(kText, stored_text("old"))}}},
  };
  for (const auto& c : cases) {
    json file = c.rules;
    // The failure rules and the values share one file, so each case starts from the same old
    // values whatever the last one left.
    file["values"] = old_values;
    write_store(file);
    std::string error = c.restoring ? restore_system_proxy(saved).error() : set_system_proxy("127.0.0.1:10809").error();
    EXPECT_EQ(error, c.error) << c.name;
    EXPECT_EQ(values(), c.values_after) << c.name;
    // No notice goes out even when some values were already changed.
    EXPECT_EQ(notices(), json::array()) << c.name;
  }
}

TEST_F(SystemProxyTest, AMissingKeyDoesNotOpen) {
  // No store was written, so the file does not exist, which gives the same error 2 as the failOpen
  // rule above.
  EXPECT_EQ(set_system_proxy("127.0.0.1:10809").error(), "could not open Internet Settings (error 2)");
}

TEST_F(SystemProxyTest, RestoringTheSavedProxyConsumesItOnce) {
  write_store({{"values", json::object()}});
  ProxyRecords inner;
  // With nothing saved the call does nothing and logs nothing.
  restore_saved_proxy(inner);
  EXPECT_EQ(log_messages_starting("sysproxy: "), std::vector<std::string>{});

  inner.saved_proxy = ProxySnapshot{"old:1", std::nullopt, 0};
  restore_saved_proxy(inner);
  EXPECT_FALSE(inner.saved_proxy.has_value());
  EXPECT_EQ(values(),
            (json{{"ProxyEnable", value(kNumber, "00000000")}, {"ProxyServer", value(kText, stored_text("old:1"))}}));
  // The snapshot is gone, so this call adds no second "restored" message.
  restore_saved_proxy(inner);
  EXPECT_EQ(log_messages_starting("sysproxy: "), std::vector<std::string>{"sysproxy: restored"});
}

TEST_F(SystemProxyTest, AFailedRestoreIsLoggedAndTheSnapshotKeptForTheNextTry) {
  // ProxyEnable is the first value a restore writes, so this rule fails it before anything
  // changes.
  write_store({{"values", json::object()}, {"failWrite", {{"ProxyEnable", 5}}}});
  ProxyRecords inner;
  inner.saved_proxy = ProxySnapshot{"old:1", std::nullopt, 0};
  restore_saved_proxy(inner);
  // Clearing the snapshot on failure would lose the only record of the user's old settings.
  EXPECT_EQ(inner.saved_proxy, (ProxySnapshot{"old:1", std::nullopt, 0}));
  EXPECT_EQ(log_messages_starting("sysproxy: "),
            std::vector<std::string>{"sysproxy: restore failed: could not write ProxyEnable (error 5)"});

  // The new file has no failWrite rule, so the second try can succeed.
  write_store({{"values", json::object()}});
  restore_saved_proxy(inner);
  EXPECT_FALSE(inner.saved_proxy.has_value());
  EXPECT_EQ(values(),
            (json{{"ProxyEnable", value(kNumber, "00000000")}, {"ProxyServer", value(kText, stored_text("old:1"))}}));
  // Only the last message is compared, as the failure from the first try is still in the log.
  EXPECT_EQ(log_messages_starting("sysproxy: ").back(), "sysproxy: restored");
}

}  // namespace
}  // namespace halvicor::proxy
