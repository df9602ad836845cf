/*
 * Runs hand-made process snapshots through enumerate_processes and checks which entries are left,
 * in what order and with which icons. A snapshot arrives through a callable that returns a Result,
 * so a failed snapshot takes the same route as a good one. Icons come from an IconCache over a
 * FakeIconSource, whose draw counts show when the cache asked for a drawing. The source must
 * outlive the cache built on it, so it is declared first.
 */
#include "procs/enumerate_processes.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "procs/fake_icon_source.hpp"

namespace halvicor::procs {
namespace {

using platform::SnapshotProcess;
using testing::solid_icon;

std::optional<std::string> none = std::nullopt;

// Pid, name and path of each entry, icons left out.
struct Listed {
  std::uint32_t pid;
  std::string name;
  std::optional<std::string> path;
  // Equality and the stream operator serve the matcher below, which compares entries and prints
  // those that differ.
  friend bool operator==(const Listed&, const Listed&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Listed& l) {
    return out << l.pid << " " << l.name << " " << l.path.value_or("(none)");
  }
};

// Each call builds its own source and cache, so no case sees icons from another. The check is
// EXPECT because ASSERT returns without a value and cannot be used in a function that returns one.
std::vector<Listed> list(std::vector<SnapshotProcess> snapshot) {
  testing::FakeIconSource icons;
  IconCache cache(icons);
  auto entries = enumerate_processes([&] { return Result<std::vector<SnapshotProcess>>(snapshot); }, cache);
  EXPECT_TRUE(entries.ok());
  std::vector<Listed> listed;
  for (const auto& e : entries.value()) listed.push_back({e.pid, e.name, e.path});
  return listed;
}

TEST(EnumerateProcesses, OneEntryPerExecutableByTheOrderingAndDuplicateRules) {
  struct Case {
    const char* name;
    std::vector<SnapshotProcess> snapshot;
    std::vector<Listed> expected;
  };
  const std::string a = "C:\\A\\tool.exe";
  const std::string b = "C:\\B\\tool.exe";
  // Entries are ordered by lower-cased name, and an entry is dropped only against its neighbour.
  // With folders A, B, A the three names are equal and keep snapshot order, so pid 3 is next to
  // pid 2, not pid 1, and stays. With svc.exe the entry that has a path goes ahead of pid 9, which
  // is then dropped, while lsass.exe has no namesake and is listed bare. By raw bytes Zoom.exe
  // would come before code.exe, as Z is 0x5A and c is 0x63.
  const Case cases[] = {
      {"three processes of one executable: the first in snapshot order",
       {{30, "tool.exe", a}, {10, "tool.exe", a}, {20, "tool.exe", a}},
       {{30, "tool.exe", a}}},
      {"folder A, folder B, folder A again: the two of A are not neighbours",
       {{1, "tool.exe", a}, {2, "tool.exe", b}, {3, "tool.exe", a}},
       {{1, "tool.exe", a}, {2, "tool.exe", b}, {3, "tool.exe", a}}},
      {"same name in two folders: both shown",
       {{5, "tool.exe", b}, {6, "tool.exe", a}},
       {{5, "tool.exe", b}, {6, "tool.exe", a}}},
      {"names differing in ASCII case, one without a path: the one with it",
       {{7, "TOOL.exe", none}, {8, "tool.EXE", a}},
       {{8, "tool.EXE", a}}},
      {"a process that cannot be opened: dropped after a same-named one with a path, else listed bare",
       {{9, "svc.exe", none}, {10, "svc.exe", "C:\\Windows\\svc.exe"}, {11, "lsass.exe", none}},
       {{11, "lsass.exe", none}, {10, "svc.exe", "C:\\Windows\\svc.exe"}}},
      {"several without a path: one entry, the first",
       {{12, "csrss.exe", none}, {13, "csrss.exe", none}},
       {{12, "csrss.exe", none}}},
      {"process id 0 and unnamed processes are never listed",
       {{0, "[System Process]", none}, {14, "", none}, {4, "System", none}},
       {{4, "System", none}}},
      {"order by Unicode lower case: capital Z after small c, then letters past ASCII",
       {{1, "Zoom.exe", "C:\\z.exe"},
        {2, "Ärger.exe", "C:\\ä.exe"},
        {3, "code.exe", "C:\\c.exe"},
        {4, "ÄPFEL.exe", "C:\\äp.exe"}},
       {{3, "code.exe", "C:\\c.exe"},
        {1, "Zoom.exe", "C:\\z.exe"},
        {4, "ÄPFEL.exe", "C:\\äp.exe"},
        {2, "Ärger.exe", "C:\\ä.exe"}}},
      {"a name that is a prefix of another comes first",
       {{1, "app2.exe", "C:\\app2.exe"}, {2, "app.exe", "C:\\app.exe"}, {3, "app", "C:\\app"}},
       {{3, "app", "C:\\app"}, {2, "app.exe", "C:\\app.exe"}, {1, "app2.exe", "C:\\app2.exe"}}},
      {"paths differing only in ASCII case are one executable",
       {{1, "Tool.exe", "C:\\Apps\\Tool.exe"}, {2, "Tool.exe", "c:\\apps\\tool.exe"}},
       {{1, "Tool.exe", "C:\\Apps\\Tool.exe"}}},
      {"paths differing in non-ASCII case are two",
       {{1, "x.exe", "C:\\Ä\\x.exe"}, {2, "x.exe", "C:\\ä\\x.exe"}},
       {{1, "x.exe", "C:\\Ä\\x.exe"}, {2, "x.exe", "C:\\ä\\x.exe"}}},
  };
  for (const auto& c : cases) {
    // Names the case in failures raised inside list() too, not just in the match below.
    SCOPED_TRACE(c.name);
    // The match is on order as well as content, and an extra or missing entry fails it.
    EXPECT_THAT(list(c.snapshot), ::testing::ElementsAreArray(c.expected));
  }
}

TEST(EnumerateProcesses, SnapshotFailuresEndTheListing) {
  testing::FakeIconSource icons;
  IconCache cache(icons);
  // Either text must come back unchanged as the error of the listing, with no partial list.
  for (std::string_view text : {platform::kSnapshotFailedText, platform::kSnapshotUnreadableText}) {
    auto listed =
        enumerate_processes([&] { return Result<std::vector<SnapshotProcess>>::failure(std::string(text)); }, cache);
    ASSERT_FALSE(listed.ok());
    EXPECT_EQ(listed.error(), text);
  }
}

TEST(EnumerateProcesses, IconsForEntriesWithAPathAndFailuresNotRetried) {
  testing::FakeIconSource icons;
  // Only this exact spelling has an icon, so a lookup by the path of pid 3 would find none.
  icons.icons["C:\\Apps\\Editor.exe"] = solid_icon(10, 20, 30, 255);
  IconCache cache(icons);
  const std::vector<SnapshotProcess> snapshot = {
      {1, "Editor.exe", "C:\\Apps\\Editor.exe"},
      {2, "broken.exe", "C:\\Apps\\broken.exe"},
      {3, "Editor.exe", "c:\\apps\\editor.exe"},  // the same executable: no entry, no icon drawn
      {4, "hidden.exe", none},
  };
  auto take = [&] { return Result<std::vector<SnapshotProcess>>(snapshot); };
  // The second round gets the same snapshot and the same cache, so its icons must come from what
  // the first round stored.
  for (int listing = 0; listing < 2; ++listing) {
    SCOPED_TRACE(listing);
    auto entries = enumerate_processes(take, cache);
    ASSERT_TRUE(entries.ok());
    // The entries are indexed below, so a wrong count has to end the test here. Four processes
    // give three entries, as pid 3 repeats pid 1.
    ASSERT_EQ(entries.value().size(), 3U);
    EXPECT_EQ(entries.value()[0].name, "broken.exe");
    EXPECT_FALSE(entries.value()[0].icon);
    EXPECT_EQ(entries.value()[1].name, "Editor.exe");
    ASSERT_TRUE(entries.value()[1].icon);
    // iVBORw0KGgo is the eight-byte PNG signature in Base64, so this checks for a real PNG behind
    // the prefix.
    EXPECT_TRUE(entries.value()[1].icon->starts_with("data:image/png;base64,iVBORw0KGgo"));
    EXPECT_EQ(entries.value()[2].name, "hidden.exe");
    EXPECT_FALSE(entries.value()[2].icon);
  }
  EXPECT_EQ(icons.draws("C:\\Apps\\Editor.exe"), 1);
  // One draw over two listings: the missing icon was remembered as an outcome and not tried again.
  EXPECT_EQ(icons.draws("C:\\Apps\\broken.exe"), 1);
  // Duplicates are gone before icons are fetched, so the path of pid 3 never reached the source.
  EXPECT_EQ(icons.draws("c:\\apps\\editor.exe"), 0);
}

TEST(ProcessEntryJson, WritesAllFourKeysWithNullForAbsentValues) {
  // ordered_json compares keys in sequence, so this fixes their order too. Absent values are
  // written as null and not left out.
  EXPECT_EQ(to_json({7, "a.exe", std::nullopt, std::nullopt}),
            (nlohmann::ordered_json{{"pid", 7}, {"name", "a.exe"}, {"path", nullptr}, {"icon", nullptr}}));
  // 4294967295 is the largest 32-bit pid; passing through a signed type would turn it into -1.
  EXPECT_EQ(to_json({4294967295U, "b", "C:\\b", "data:x"}),
            (nlohmann::ordered_json{{"pid", 4294967295U}, {"name", "b"}, {"path", "C:\\b"}, {"icon", "data:x"}}));
}

}  // namespace
}  // namespace halvicor::procs
