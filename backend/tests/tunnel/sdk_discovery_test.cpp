/*
 * Covers the search for the SDK library in three stages. The candidate lists are compared as plain
 * paths, with no files involved; then real files in a temporary folder and search variables set by
 * the test drive load_sdk_library through success, skipping and failure; last, the outcome of a
 * load is stored in the tunnel records. The load tests rely on the order fixed by the list test:
 * the named path, the program folders, the executable's folder and then the bare file name.
 */
#include "tunnel/sdk_discovery.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "support/standin_sdk.hpp"
#include "support/temp_folder.hpp"

namespace halvicor::tunnel {
namespace {

namespace fs = std::filesystem;
using Paths = std::vector<fs::path>;

const std::string kProduct = "WireSock Secure Connect";

// The order is part of the expectation: bin, then sdk, then the product folder itself. One case
// below picks entries 1 and 2 by index.
Paths three_under(const fs::path& base) {
  return {base / kProduct / "bin" / "wgbooster.dll", base / kProduct / "sdk" / "wgbooster.dll",
          base / kProduct / "wgbooster.dll"};
}

Paths concat(std::initializer_list<Paths> parts) {
  Paths all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// load is the list of paths to try; status is the shorter list, without the fallback folder, the
// executable's folder or the bare name.
struct ListCase {
  const char* name;
  SdkSearchPlaces places;
  Paths load;
  Paths status;
};

TEST(SdkCandidates, OrderDuplicatesAndFallbacks) {
  // The places are the variable's path, the program folders, the fallback folder and the
  // executable's folder. In the first case "/pf/" and the fallback "/pf" repeat paths already in
  // the load list and drop out, while the status list keeps the repeat. In the third, "/pf//"
  // equals "/pf/" as a path, so the fallback loses its bin entry and keeps two; "/PF" counts as
  // another folder.
  const ListCase cases[] = {
      {"every place named",
       {"/custom/wgbooster.dll", {"/pf", "/pf/", "/pf86"}, "/pf", "/app"},
       concat({{"/custom/wgbooster.dll"},
               three_under("/pf"),
               three_under("/pf86"),
               {"/app/wgbooster.dll"},
               {"wgbooster.dll"}}),
       concat({{"/custom/wgbooster.dll"}, three_under("/pf"), three_under("/pf/"), three_under("/pf86")})},
      {"no variables and no executable folder",
       {std::nullopt, {}, "/opt", std::nullopt},
       concat({three_under("/opt"), {"wgbooster.dll"}}),
       {}},
      {"the variable's path counts in the duplicate test; letters are not folded",
       {"/pf//WireSock Secure Connect/bin/wgbooster.dll", {"/PF"}, "/pf", std::nullopt},
       concat({{"/pf//WireSock Secure Connect/bin/wgbooster.dll"},
               three_under("/PF"),
               {three_under("/pf")[1], three_under("/pf")[2]},
               {"wgbooster.dll"}}),
       concat({{"/pf//WireSock Secure Connect/bin/wgbooster.dll"}, three_under("/PF")})},
      {"a relative variable is taken as it is, blanks included",
       {" wgbooster.dll", {}, "/opt", "/app"},
       concat({{" wgbooster.dll"}, three_under("/opt"), {"/app/wgbooster.dll", "wgbooster.dll"}}),
       {" wgbooster.dll"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sdk_load_candidates(c.places), c.load) << c.name;
    EXPECT_EQ(sdk_status_candidates(c.places), c.status) << c.name;
  }
}

class SdkLoadTest : public ::testing::Test {
 protected:
  testing::TempFolder folder;
  testing::QuietSdkSearch search;

  // A copy of a stand-in variant (or any bytes) at `relative` below the test's folder.
  fs::path place(const fs::path& relative, const std::string& variant = "") {
    auto target = folder.path() / relative;
    fs::create_directories(target.parent_path());
    // copy_file throws if the target exists, so a test can place just one library at a given path.
    fs::copy_file(testing::standin_sdk_path(variant), target);
    return target;
  }

  fs::path place_garbage(const fs::path& relative) {
    auto target = folder.path() / relative;
    fs::create_directories(target.parent_path());
    // The temporary stream closes at the end of this statement, so the text is on disk before a
    // load is tried.
    std::ofstream(target) << "not a library";
    return target;
  }
};

TEST_F(SdkLoadTest, TheVariableWinsAndNamesThePath) {
  auto named = place("named/wgbooster.dll");
  // This second copy would load as well, so the path checked below proves precedence and not mere
  // availability.
  place("pf" / fs::path(kProduct) / "bin" / "wgbooster.dll");
  search.set("WIRESOCK_SDK_DLL", named.string()).set("ProgramFiles", (folder.path() / "pf").string());
  auto loaded = load_sdk_library();
  ASSERT_TRUE(loaded.ok()) << loaded.error();
  EXPECT_EQ(loaded.value().path(), named.string());
}

TEST_F(SdkLoadTest, AFolderOrMissingFileInTheVariableIsSkippedWithoutAnEntry) {
  auto found = place("pf86" / fs::path(kProduct) / "sdk" / "wgbooster.dll");
  fs::create_directories(folder.path() / "a-folder.dll");
  search.set("ProgramFiles(x86)", (folder.path() / "pf86").string());
  // Both paths are absolute and neither is a regular file, so the search moves on. It also passes
  // the absent bin entry before reaching the copy in sdk.
  for (auto named : {folder.path() / "a-folder.dll", folder.path() / "missing.dll"}) {
    search.set("WIRESOCK_SDK_DLL", named.string());
    auto loaded = load_sdk_library();
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    EXPECT_EQ(loaded.value().path(), found.string());
  }
}

TEST_F(SdkLoadTest, TheExecutableFolderComesBeforeTheBareName) {
  auto beside = place("app/wgbooster.dll");
  search.set("HALVICOR_EXECUTABLE_DIR", (folder.path() / "app").string());
  auto loaded = load_sdk_library();
  ASSERT_TRUE(loaded.ok()) << loaded.error();
  EXPECT_EQ(loaded.value().path(), beside.string());
}

TEST_F(SdkLoadTest, NothingFoundGivesTheNotInstalledText) {
  // The variable holds a bare name and the program folder is not created, so no candidate exists
  // as a file. That selects the short message, although the bare names fail to load here too.
  search.set("WIRESOCK_SDK_DLL", "no-such-sdk.dll").set("ProgramFiles", (folder.path() / "empty").string());
  auto loaded = load_sdk_library();
  ASSERT_FALSE(loaded.ok());
  EXPECT_EQ(loaded.error(), "WireSock Secure Connect is not installed (no wgbooster.dll found)");
}

TEST_F(SdkLoadTest, AFileThatExistsButDoesNotLoadListsEveryAttempt) {
  auto pf = folder.path() / "pf";
  auto broken = place_garbage("pf" / fs::path(kProduct) / "bin" / "wgbooster.dll");
  auto unloadable = place("pf" / fs::path(kProduct) / "wgbooster.dll", "unloadable");
  // Two spellings of one folder: each file is tried once.
  search.set("WIRESOCK_SDK_DLL", "no-such-sdk.dll")
      .set("ProgramFiles", pf.string())
      .set("ProgramW6432", pf.string() + "/");
  auto loaded = load_sdk_library();
  ASSERT_FALSE(loaded.ok());
  // Once a file that exists fails to load, the message lists the attempts in search order. The
  // absent sdk entry is left out, bare names are included, and the second spelling of the folder
  // adds nothing, which leaves four.
  EXPECT_EQ(loaded.error(), "could not load wgbooster.dll (no-such-sdk.dll: LoadLibraryExW failed; " + broken.string() +
                                ": LoadLibraryExW failed; " + unloadable.string() +
                                ": LoadLibraryExW failed; wgbooster.dll: LoadLibraryExW failed)");
}

TEST_F(SdkLoadTest, VariablesThatAreNotValidUnicodeAddNothing) {
  // \xFF and a lone \xC3 are not valid UTF-8, so these two variables count as unset. The blanks
  // around /pf64 are kept, since a path may contain them.
  search.set("WIRESOCK_SDK_DLL", "/opt/\xFF/wgbooster.dll")
      .set("ProgramFiles", "/pf\xC3")
      .set("ProgramW6432", " /pf64 ")
      .set("HALVICOR_EXECUTABLE_DIR", "/app");
  auto places = current_sdk_search_places();
  EXPECT_FALSE(places.sdk_dll);
  EXPECT_EQ(places.program_files, Paths{" /pf64 "});
  EXPECT_EQ(places.executable_folder, fs::path("/app"));
}

TEST_F(SdkLoadTest, StoringALoadKeepsTheOlderLibraryOnFailure) {
  TunnelRecords inner;
  store_sdk_load(inner, Result<SdkLibrary>::failure("first failure"));
  EXPECT_EQ(inner.sdk_error, "first failure");
  EXPECT_FALSE(inner.sdk);

  store_sdk_load(inner, testing::load_standin_sdk());
  ASSERT_TRUE(inner.sdk);
  EXPECT_EQ(inner.sdk_error, "");

  // A failed reload replaces the error text but leaves the earlier library in place, so a
  // non-empty sdk_error does not mean that sdk is empty.
  store_sdk_load(inner, Result<SdkLibrary>::failure("later failure"));
  EXPECT_EQ(inner.sdk_error, "later failure");
  ASSERT_TRUE(inner.sdk);
  EXPECT_EQ(inner.sdk->file(), testing::standin_sdk_path());
}

}  // namespace
}  // namespace halvicor::tunnel
