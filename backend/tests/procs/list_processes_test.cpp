// The command over the system's real process list.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>

#include "program/dispatcher.hpp"
#include "support/fake_app.hpp"
#include "support/temp_folder.hpp"

namespace halvicor {
namespace {

// A process of an executable no other process runs: a private copy of sleep.
class PrivateSleeper {
 public:
  PrivateSleeper(const std::filesystem::path& folder, const std::string& name) : path_(folder / name) {
    std::filesystem::copy_file("/bin/sleep", path_);
    std::string program = path_.string();
    std::string seconds = "60";
    char* argv[] = {program.data(), seconds.data(), nullptr};
    EXPECT_EQ(::posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv, nullptr), 0);
  }
  ~PrivateSleeper() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  [[nodiscard]] pid_t pid() const { return pid_; }
  [[nodiscard]] std::string path() const { return path_.string(); }
  [[nodiscard]] std::filesystem::path folder() const { return path_.parent_path(); }

 private:
  std::filesystem::path path_;
  pid_t pid_ = 0;
};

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
  PrivateSleeper sleeper(folder.path(), "private-sleeper");
  PrivateSleeper oddly_named(folder.path(), "sleeper-\xff");
  auto list = list_processes();
  ASSERT_TRUE(list.is_array());

  auto with_path = [&](const std::string& path) {
    return std::find_if(list.begin(), list.end(), [&](const auto& e) { return e["path"] == path; });
  };
  auto found = with_path(sleeper.path());
  ASSERT_NE(found, list.end());
  EXPECT_EQ(*found,
            (nlohmann::json{
                {"pid", sleeper.pid()}, {"name", "private-sleeper"}, {"path", sleeper.path()}, {"icon", nullptr}}));

  // A file name that is not UTF-8 is shown with a replacement character.
  found = with_path((oddly_named.folder() / "sleeper-\uFFFD").string());
  ASSERT_NE(found, list.end());
  EXPECT_EQ((*found)["name"], "sleeper-\uFFFD");
  EXPECT_EQ((*found)["pid"], oddly_named.pid());

  for (const auto& entry : list) {
    EXPECT_EQ(entry.size(), 4U) << entry;
    EXPECT_NE(entry["pid"], 0) << entry;
    EXPECT_FALSE(entry["name"].get<std::string>().empty()) << entry;
  }
}

}  // namespace
}  // namespace halvicor
