/*
 * Checks what the sdk_status command answers with a library loaded, after a failed load, and with
 * nothing found. Each test puts the state or the search variables into one condition, calls the
 * command directly and compares the JSON it gives back. A library held in the state decides
 * version and path. Without one, the path is searched for again on each call, so a test can change
 * variables and files between two replies without loading anything.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "program/command_table.gen.hpp"
#include "program/sdk_state.hpp"
#include "support/fake_app.hpp"
#include "support/standin_sdk.hpp"
#include "support/temp_folder.hpp"
#include "tunnel/sdk_discovery.hpp"

namespace halvicor::tunnel {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Plain nlohmann::json keeps its keys sorted, so a comparison against this value cannot notice a
// changed key order. That is why the order has a test of its own.
json status(std::string installed_path, std::string version, bool outdated) {
  return {{"installed", true},
          {"version", std::move(version)},
          {"path", std::move(installed_path)},
          {"error", ""},
          {"outdated", outdated},
          {"mock", false},
          {"installerAvailable", true},
          {"arch", "x64"}};
}

json not_loaded(std::string found_path, std::string error) {
  return {{"installed", false}, {"version", ""}, {"path", std::move(found_path)}, {"error", std::move(error)},
          {"outdated", false},  {"mock", false}, {"installerAvailable", true},    {"arch", "x64"}};
}

class SdkStatusTest : public ::testing::Test {
 protected:
  // Members are destroyed in reverse order: the state goes before the folder in which a loaded
  // library file may lie, and ctx, built from app, state and runtime, goes before those three.
  testing::TempFolder folder;
  testing::QuietSdkSearch search;
  testing::FakeApp app;
  SdkState state;
  Runtime runtime{1, 1};
  CommandContext ctx{app, state, runtime};

  json reply() {
    // EXPECT is used because ASSERT cannot return from a function with a value. A failed call
    // yields a null JSON, so the caller's comparison fails as well.
    auto answered = commands::sdk_status(ctx);
    EXPECT_TRUE(answered.ok());
    return answered.ok() ? json(answered.value()) : json();
  }
};

TEST_F(SdkStatusTest, KeysGoToThePageInTheirOrder) {
  // Goes past reply(), whose conversion to json would sort the keys.
  auto answered = commands::sdk_status(ctx);
  ASSERT_TRUE(answered.ok());
  std::vector<std::string> keys;
  for (const auto& [key, value] : answered.value().items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"installed", "version", "path", "error", "outdated", "mock",
                                            "installerAvailable", "arch"}));
}

TEST_F(SdkStatusTest, LoadedLibraryReportsItsVersion) {
  struct Case {
    const char* variant;
    const char* version;
    bool outdated;
  };
  for (const auto& c :
       {Case{"", "2.4.22.1", false}, Case{"version-2.4.22.0", "2.4.22.0", true}, Case{"unversioned", "", true}}) {
    {
      // The scope gives the lock back before the command reads the same state.
      auto inner = state.lock();
      inner->sdk.emplace(testing::load_standin_sdk(c.variant));
      inner->sdk_error = "a stale failure is not reported while loaded";
    }
    EXPECT_EQ(reply(), status(testing::standin_sdk_path(c.variant).string(), c.version, c.outdated)) << c.variant;
  }
}

TEST_F(SdkStatusTest, TheVersionIsReadOnceWhenTheLibraryIsLoaded) {
  auto file = folder.path() / "wgbooster.dll";
  fs::copy_file(testing::standin_sdk_path(), file);
  auto loaded = load_sdk_library_from({file});
  ASSERT_TRUE(loaded.ok()) << loaded.error();
  state.lock()->sdk.emplace(std::move(loaded.value()));
  EXPECT_EQ(reply(), status(file.string(), "2.4.22.1", false));

  // Another file put in its place is not what the program has loaded.
  fs::copy_file(testing::standin_sdk_path("version-2.4.22.0"), folder.path() / "older.dll");
  fs::rename(folder.path() / "older.dll", file);
  EXPECT_EQ(reply(), status(file.string(), "2.4.22.1", false));
}

TEST_F(SdkStatusTest, WithoutALibraryReportsTheFailureAndWhereAFileLies) {
  // A fresh state has neither a recorded error nor a file to point at, so both texts are empty.
  EXPECT_EQ(reply(), not_loaded("", ""));

  state.lock()->sdk_error = "WireSock Secure Connect is not installed (no wgbooster.dll found)";
  EXPECT_EQ(reply(), not_loaded("", "WireSock Secure Connect is not installed (no wgbooster.dll found)"));

  // An unloadable file: the load's text, and the file found by the shorter list.
  auto pf = folder.path() / "pf";
  auto file = pf / "WireSock Secure Connect" / "sdk" / "wgbooster.dll";
  fs::create_directories(file.parent_path());
  fs::copy_file(testing::standin_sdk_path("unloadable"), file);
  // ProgramFiles leads to a folder that does not exist, so the file is found only if the search
  // goes on to ProgramW6432.
  search.set("ProgramFiles", (folder.path() / "elsewhere").string()).set("ProgramW6432", pf.string());
  store_sdk_load(*state.lock(), load_sdk_library());
  const auto error = state.lock()->sdk_error;
  EXPECT_TRUE(error.starts_with("could not load wgbooster.dll (" + file.string() + ": LoadLibraryExW failed")) << error;
  EXPECT_EQ(reply(), not_loaded(file.string(), error));
}

TEST_F(SdkStatusTest, TheStatusListTakesAnyEntryButNoFallbacks) {
  // A folder counts as found; the executable's folder and the fixed folder are not looked at.
  auto pf86 = folder.path() / "pf86";
  // Creates a directory that is itself named wgbooster.dll.
  fs::create_directories(pf86 / "WireSock Secure Connect" / "wgbooster.dll");
  search.set("ProgramFiles(x86)", pf86.string())
      .set("HALVICOR_EXECUTABLE_DIR", testing::standin_sdk_path().parent_path().string());
  EXPECT_EQ(reply()["path"], (pf86 / "WireSock Secure Connect" / "wgbooster.dll").string());

  search.set("WIRESOCK_SDK_DLL", (folder.path() / "named.dll").string());
  // One byte of text is no library, yet the named file is reported, and it wins over the entry
  // under ProgramFiles(x86).
  std::ofstream(folder.path() / "named.dll") << "x";
  EXPECT_EQ(reply()["path"], (folder.path() / "named.dll").string());

  // Now only the executable's folder still holds a real library. The empty path proves that it is
  // not searched and that a named file that is missing is not reported.
  search.unset("ProgramFiles(x86)").set("WIRESOCK_SDK_DLL", "relative-missing.dll");
  EXPECT_EQ(reply()["path"], "");
}

}  // namespace
}  // namespace halvicor::tunnel
