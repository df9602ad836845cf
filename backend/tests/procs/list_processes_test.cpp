// The command over the system's real process list.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "program/dispatcher.hpp"
#include "support/fake_app.hpp"
#include "support/private_sleepers.hpp"
#include "support/temp_folder.hpp"

namespace halvicor {
namespace {

// Invokes the command by its registered name and runs the app's loop until the reply callback has
// fired. A missing or failed reply becomes a JSON null, which the caller's is_array check catches.
nlohmann::json list_processes() {
  testing::FakeApp app;
  SdkState state;
  Runtime runtime{2, 2};
  CommandContext ctx{app, state, runtime};
  std::optional<CommandReply> reply;
  EXPECT_TRUE(
      invoke_handler(ctx, "list_processes", nlohmann::json::object(), [&](CommandReply r) { reply = std::move(r); }));
  EXPECT_TRUE(app.run_until([&] { return reply.has_value(); }));
  if (!reply || !reply->ok()) return nullptr;
  return reply->value();
}

TEST(ListProcesses, ListsRunningProgramsWithTheirPathsAndEveryKey) {
  testing::TempFolder folder;
  testing::PrivateSleepers sleeper(folder.path(), "private-sleeper");
  // The byte 0xff cannot occur in UTF-8, so this name has to be converted before it can go into
  // JSON.
  testing::PrivateSleepers oddly_named(folder.path(), "sleeper-\xff");
  auto list = list_processes();
  ASSERT_TRUE(list.is_array());

  auto with_path = [&](const std::string& path) {
    // A null path equals no string, so entries without a path are passed over.
    return std::find_if(list.begin(), list.end(), [&](const auto& e) { return e["path"] == path; });
  };
  auto found = with_path(sleeper.path());
  ASSERT_NE(found, list.end());
  // Compares the whole object, so a fifth key would fail it as well.
  EXPECT_EQ(*found,
            (nlohmann::json{
                {"pid", sleeper.pid()}, {"name", "private-sleeper"}, {"path", sleeper.path()}, {"icon", nullptr}}));

  // A file name that is not UTF-8 is shown with a replacement character.
  found = with_path((oddly_named.folder() / "sleeper-\uFFFD").string());
  ASSERT_NE(found, list.end());
  EXPECT_EQ((*found)["name"], "sleeper-\uFFFD");
  EXPECT_EQ((*found)["pid"], oddly_named.pid());

  // What else runs on the machine is unknown, so the other entries are held only to rules that fit
  // any process.
  for (const auto& entry : list) {
    EXPECT_EQ(entry.size(), 4U) << entry;
    EXPECT_NE(entry["pid"], 0) << entry;
    EXPECT_FALSE(entry["name"].get<std::string>().empty()) << entry;
  }
}

}  // namespace
}  // namespace halvicor
