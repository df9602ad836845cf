// The generated configuration, manifest and version resource, read as the
// program and the Windows loader would see them.
#include "app/app_config.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/config_startup.hpp"
#include "support/temp_folder.hpp"

namespace halvicor {
namespace {

// Pins the values that identify the program and shape its first window. A deliberate change to one
// of them has to be made here as well.
TEST(AppConfig, IdentityAndWindow) {
  // Goes through build_config_on_large_stack while the other tests call build_app_config directly,
  // so both entry points are exercised.
  auto config = build_config_on_large_stack();
  EXPECT_EQ(config.identifier, "net.ostravel.desktop");
  EXPECT_EQ(config.product_name, "Halvicor");
  EXPECT_EQ(config.version, "1.2.6");
  EXPECT_EQ(config.description, "Rebrandable WireGuard desktop client");
  const auto& w = config.window;
  EXPECT_EQ(w.label, "main");
  EXPECT_EQ(w.url, "index.html");
  EXPECT_EQ(w.title, "Halvicor");
  // The sizes are floating point, but whole numbers this small are represented exactly, so plain
  // equality holds.
  EXPECT_EQ(w.width, 1080.0);
  EXPECT_EQ(w.height, 740.0);
  EXPECT_EQ(w.min_width, 880.0);
  EXPECT_EQ(w.min_height, 620.0);
  EXPECT_FALSE(w.decorations);
  // The flags are joined, so a failure tells that one of them is off but not which; the next check
  // does the same for those that must be unset.
  EXPECT_TRUE(w.resizable && w.maximizable && w.minimizable && w.closable && w.focus && w.visible &&
              w.drag_drop_enabled);
  EXPECT_FALSE(w.fullscreen || w.maximized || w.transparent || w.always_on_top || w.always_on_bottom ||
               w.visible_on_all_workspaces || w.content_protected || w.skip_taskbar);
  EXPECT_EQ(config.dev_url, "http://localhost:1420");
  EXPECT_EQ(config.external_bin, std::vector<std::string>{"binaries/xray"});
}

TEST(AppConfig, UpdaterHasThreeHttpsManifestsAndAMinisignKey) {
  auto config = build_app_config();
  // Asserted rather than expected, because with an empty list the loop below would pass without
  // checking anything.
  ASSERT_EQ(config.updater_endpoints.size(), 3U);
  for (const auto& endpoint : config.updater_endpoints) {
    EXPECT_TRUE(endpoint.starts_with("https://")) << endpoint;
    EXPECT_TRUE(endpoint.ends_with("/files/app/latest.json")) << endpoint;
  }
  // Only the length of the key is pinned, not its content.
  EXPECT_EQ(config.updater_pubkey.size(), 152U);
}

// Compares the whole set of facilities, so one granted in addition fails the test just like a
// missing one.
TEST(AppConfig, PermissionTableGrantsOnlyTheListedFacilities) {
  auto table = build_app_config().permissions;
  EXPECT_EQ(table.windows, std::vector<std::string>{"main"});
  std::set<std::string> facilities;
  for (const auto& [facility, ops] : table.grants) facilities.insert(facility);
  EXPECT_EQ(facilities,
            (std::set<std::string>{"app", "dialog", "event", "http", "image", "menu", "opener", "path", "process",
                                   "resources", "store", "tray", "updater", "webview", "window"}));
  for (auto refused : {"set_size", "set_position", "set_title", "show", "hide", "set_focus", "set_decorations",
                       "set_fullscreen", "create"}) {
    // "window" is among the facilities checked above, so these refusals cannot go unnoticed as a
    // mere missing entry.
    EXPECT_FALSE(table.grants["window"].contains(refused)) << refused;
  }
  EXPECT_EQ(table.scopes["http"], std::vector<std::string>{"https://*"});
  // Vectors compare element by element, so the order of the patterns counts too.
  EXPECT_EQ(table.scopes["opener"], (std::vector<std::string>{"mailto:*", "tel:*", "http://*", "https://*"}));
}

// The generated files lie beside the binaries: with HALVICOR_BIN_DIR unset, "version.rc" is read
// from bin/../generated/windows/version.rc, relative to the working directory.
std::string generated(const char* name) {
  const char* bin = std::getenv("HALVICOR_BIN_DIR");
  return testing::read_file(std::filesystem::path(bin ? bin : "bin") / ".." / "generated" / "windows" / name);
}

TEST(WindowsResources, ManifestAsksForAdministratorRightsAndPerMonitorDpi) {
  auto manifest = generated("Halvicor.exe.manifest");
  // Each fragment is searched for as literal text, so a change in attribute order or spacing fails
  // even where the XML would mean the same.
  for (
      const char* expected :
      {R"(<requestedExecutionLevel level="requireAdministrator" uiAccess="false"/>)",
       R"(name="Microsoft.Windows.Common-Controls" version="6.0.0.0")",
       R"(<dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true</dpiAware>)",
       R"(<dpiAwareness xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">PerMonitorV2, PerMonitor</dpiAwareness>)"}) {
    EXPECT_NE(manifest.find(expected), std::string::npos) << expected;
  }
}

TEST(WindowsResources, VersionResourceCarriesTheOneVersion) {
  auto rc = generated("version.rc");
  // The version 1.2.6 appears in two forms: four numbers separated by commas, padded with a 0, and
  // dotted text. Both must move together with the version expected in IdentityAndWindow.
  for (const char* expected :
       {"FILEVERSION 1,2,6,0", "PRODUCTVERSION 1,2,6,0", R"(VALUE "FileVersion", "1.2.6")",
        R"(VALUE "ProductVersion", "1.2.6")", R"(VALUE "ProductName", "Halvicor")",
        R"(VALUE "FileDescription", "Halvicor")", R"(VALUE "CompanyName", "Ostravel")", R"(1 ICON "icon.ico")"}) {
    EXPECT_NE(rc.find(expected), std::string::npos) << expected;
  }
}

}  // namespace
}  // namespace halvicor
