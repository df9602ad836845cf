/*
 * Checks what IconCache stores per path and how it behaves when threads ask at once. The fake
 * source counts draws, which tells a stored answer from a fresh one, and its on_draw hook holds a
 * draw open while another thread runs. Tests with a hook clear it before their last lookups, when
 * the threads have been joined.
 */
#include "procs/icon_cache.hpp"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "procs/fake_icon_source.hpp"
#include "procs/icon_pipeline.hpp"

namespace halvicor::procs {
namespace {

using testing::solid_icon;

TEST(IconCache, KeepsEachOutcomeFailuresIncluded) {
  testing::FakeIconSource source;
  source.icons["/opt/app/bin/tool"] = solid_icon(0, 0, 255, 255);
  IconCache cache(source);

  auto first = cache.data_url("/opt/app/bin/tool");
  ASSERT_TRUE(first);
  EXPECT_EQ(cache.data_url("/opt/app/bin/tool"), first);
  EXPECT_EQ(source.draws("/opt/app/bin/tool"), 1);

  EXPECT_FALSE(cache.data_url("/opt/app/bin/no-icon"));
  // The source could now supply an icon, so a second "none" can only come from the stored failure.
  source.icons["/opt/app/bin/no-icon"] = solid_icon(1, 1, 1, 1);  // an icon that appears later is not seen
  EXPECT_FALSE(cache.data_url("/opt/app/bin/no-icon"));
  EXPECT_EQ(source.draws("/opt/app/bin/no-icon"), 1);
}

TEST(IconCache, MatchesPathsExactlyLetterCaseIncluded) {
  testing::FakeIconSource source;
  source.icons["C:\\Apps\\Tool.exe"] = solid_icon(0, 255, 0, 255);
  IconCache cache(source);
  EXPECT_TRUE(cache.data_url("C:\\Apps\\Tool.exe"));
  EXPECT_FALSE(cache.data_url("c:\\apps\\tool.exe")) << "drawn again on its own";
  EXPECT_EQ(source.draws("C:\\Apps\\Tool.exe"), 1);
  EXPECT_EQ(source.draws("c:\\apps\\tool.exe"), 1);
}

TEST(IconCache, DrawsWithoutHoldingTheLock) {
  testing::FakeIconSource source;
  source.icons["/a"] = solid_icon(1, 2, 3, 4);
  source.icons["/b"] = solid_icon(5, 6, 7, 8);
  IconCache cache(source);
  // The draw of /a waits until the draw of /b has begun on another thread; a
  // lock held across drawing would keep /b out until the wait gives up (30 s,
  // which only a fault reaches).
  std::promise<void> b_started;
  auto b_started_future = b_started.get_future().share();
  bool a_saw_b = false;
  // The fake runs this hook after releasing its own mutex; otherwise the fake itself would keep
  // the two draws apart.
  source.on_draw = [&](const std::string& path) {
    if (path == "/a") a_saw_b = b_started_future.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    if (path == "/b") b_started.set_value();
  };
  std::thread a([&] { cache.data_url("/a"); });
  while (source.draws("/a") == 0) std::this_thread::yield();
  // By now the draw of /a has been counted, so /a is first. If /b signals before /a starts to
  // wait, the promise keeps the signal.
  std::thread b([&] { cache.data_url("/b"); });
  a.join();
  b.join();
  EXPECT_TRUE(a_saw_b);
  // Another draw of /b would set the promise twice, which throws.
  source.on_draw = nullptr;
  EXPECT_TRUE(cache.data_url("/a"));
  EXPECT_TRUE(cache.data_url("/b"));
  EXPECT_EQ(source.draws("/a"), 1);
}

TEST(IconCache, TwoCallersMayDrawTheSamePathAndBothStore) {
  testing::FakeIconSource source;
  source.icons["/same"] = solid_icon(1, 2, 3, 4);
  IconCache cache(source);
  std::promise<void> both_drawing;
  auto ready = both_drawing.get_future().share();
  std::atomic<int> drawing{0};
  source.on_draw = [&](const std::string&) {
    // The increment is atomic, so exactly one of the two callers sees 2 and sets the promise. The
    // first to arrive waits below, inside its draw with nothing stored yet, which forces the
    // second to draw as well.
    if (++drawing == 2) both_drawing.set_value();
    ready.wait_for(std::chrono::seconds(30));
  };
  std::optional<std::string> first, second;
  std::thread one([&] { first = cache.data_url("/same"); });
  std::thread two([&] { second = cache.data_url("/same"); });
  one.join();
  two.join();
  EXPECT_EQ(source.draws("/same"), 2);
  EXPECT_EQ(first, second);
  source.on_draw = nullptr;
  EXPECT_EQ(cache.data_url("/same"), first);
  // Still two: whichever result was stored last now answers without a draw.
  EXPECT_EQ(source.draws("/same"), 2);
}

}  // namespace
}  // namespace halvicor::procs
