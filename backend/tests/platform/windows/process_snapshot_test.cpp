/*
 * Takes process snapshots of the live system and looks up processes whose name and path the tests
 * already know: the test program itself and a child started from a copied executable. Names and
 * paths are compared as UTF-8 text, the paths against path_text of the same file. The snapshot is
 * taken both without an argument and with a PostTask that runs helper tasks on other threads, and
 * the same rules must hold for both.
 */
#include "platform/process_snapshot.hpp"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "platform/child_process.hpp"
#include "platform/path_text.hpp"
#include "platform/process_info.hpp"
#include "support/temp_folder.hpp"
#include "support/test_child.hpp"

namespace halvicor::platform {
namespace {

// Returns a copy of the first entry with this process id, or nothing when the snapshot has none.
std::optional<SnapshotProcess> find(const std::vector<SnapshotProcess>& processes, std::uint32_t pid) {
  auto found = std::find_if(processes.begin(), processes.end(), [&](const auto& p) { return p.pid == pid; });
  if (found == processes.end()) return std::nullopt;
  return *found;
}

TEST(WindowsProcessSnapshot, ThisProcessIsListedWithItsNameAndDriveLetterPath) {
  auto processes = snapshot_processes();
  ASSERT_TRUE(processes.ok()) << processes.error();
  auto self = find(processes.value(), ::GetCurrentProcessId());
  ASSERT_TRUE(self.has_value());
  EXPECT_EQ(self->name, "halvicor_windows_tests.exe");
  ASSERT_TRUE(self->path.has_value());
  EXPECT_EQ(*self->path, path_text(current_executable_path()));
  // Characters 1 and 2 of a path such as C:\dir are the colon and backslash. A device path of the
  // \Device\HarddiskVolume kind fails here.
  EXPECT_EQ(self->path->substr(1, 2), ":\\") << *self->path;
}

TEST(WindowsProcessSnapshot, NonAsciiImageNamesAndPathsAreDecoded) {
  testing::TempFolder folder(L"\u0641\u0627\u06CC\u0644");
  // Mixes Cyrillic letters with a character outside the BMP, which UTF-16 stores as a surrogate
  // pair, so decoding unit by unit would give a wrong name.
  auto program = folder.path() / L"\u0436\u0443\u0440-\U0001F600.exe";
  ASSERT_TRUE(std::filesystem::copy_file(testing::test_child(), program));
  auto started = ChildProcess::start(program, {"sleep"},
                                     {ChildStream::null_device, ChildStream::null_device, ChildStream::null_device});
  ASSERT_TRUE(started.ok()) << started.error();
  auto& child = started.value();

  // Both snapshots are taken, and the child is ended and waited for, before the first assertion on
  // them. A failed ASSERT leaves the test at once and would otherwise skip the terminate and wait
  // calls.
  auto while_running = snapshot_processes();
  child.terminate(1);
  child.wait();
  auto after = snapshot_processes();

  ASSERT_TRUE(while_running.ok());
  auto entry = find(while_running.value(), child.id());
  ASSERT_TRUE(entry.has_value());
  EXPECT_EQ(entry->name, "\xD0\xB6\xD1\x83\xD1\x80-\xF0\x9F\x98\x80.exe");
  EXPECT_EQ(entry->path, path_text(program));
  ASSERT_TRUE(after.ok());
  auto gone = find(after.value(), child.id());
  // Windows may give the id to a new process straight away, so an entry with the same id but
  // another name is accepted.
  EXPECT_TRUE(!gone || gone->name != entry->name) << "an ended process is no longer listed";
}

TEST(WindowsProcessSnapshot, OnlyNamedProcessesWithAnIdGetAPathAloneOrShared) {
  std::vector<std::jthread> threads;  // each helper on a thread of its own, joined at the end
  // Captures threads by reference; being declared after it, this is destroyed first, and the
  // vector's destructor then joins the helpers.
  const PostTask helpers = [&threads](std::function<void()> task) { threads.emplace_back(std::move(task)); };
  for (const auto* way : {"alone", "shared"}) {
    auto processes = std::string_view(way) == "alone" ? snapshot_processes() : snapshot_processes(helpers);
    ASSERT_TRUE(processes.ok()) << way;
    for (const auto& process : processes.value()) {
      // Id 0 is the system idle process, which has no image file to name.
      if (process.pid == 0 || process.name.empty()) {
        EXPECT_FALSE(process.path.has_value()) << way << " " << process.name;
      }
    }
    auto self = find(processes.value(), ::GetCurrentProcessId());
    ASSERT_TRUE(self.has_value()) << way;
    EXPECT_EQ(self->path, path_text(current_executable_path())) << way;
  }
}

}  // namespace
}  // namespace halvicor::platform
