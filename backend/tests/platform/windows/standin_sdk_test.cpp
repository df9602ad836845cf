// The stand-in SDK built as a real DLL: LoadLibraryExW, GetProcAddress and the
// version resource as the program meets them on Windows, and the records and
// results crossing the DLL boundary under the Windows x64 calling convention.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <variant>
#include <vector>

#include "platform/dynamic_library.hpp"
#include "platform/file_version.hpp"
#include "platform/path_text.hpp"
#include "platform/process_info.hpp"
#include "support/temp_folder.hpp"
#include "tunnel/sdk_library.hpp"
#include "tunnel/sdk_version.hpp"

namespace halvicor::tunnel {
namespace {

namespace fs = std::filesystem;

// Without a variant this is the DLL beside the test program, otherwise one in a subfolder, such as
// sdk-variants/unloadable/wgbooster.dll. The file name stays the same, so the folder alone tells
// the variants apart.
fs::path standin(const std::string& variant = "") {
  auto bin = platform::current_executable_path().parent_path();
  return (variant.empty() ? bin : bin / "sdk-variants" / variant) / "wgbooster.dll";
}

// Throws on failure because gtest's ASSERT macros work only in functions returning void; gtest
// reports the exception as a failure of the calling test. The library is moved out of the local
// variant, so the caller becomes its owner.
platform::DynamicLibrary open_library(const fs::path& path) {
  auto opened = platform::DynamicLibrary::open(path);
  if (!std::holds_alternative<platform::DynamicLibrary>(opened)) throw std::runtime_error("cannot load the stand-in");
  return std::move(std::get<platform::DynamicLibrary>(opened));
}

// Both modules use the one msvcrt environment that the stand-in's getenv reads.
void set_script(const char* name, const std::string& value) { ::_putenv_s(name, value.c_str()); }

// Reads the version from the file by its path, without loading the DLL through open_library. The
// unversioned variant has to give an empty text rather than a made-up version.
TEST(WindowsStandinSdk, FileVersionComesFromTheVersionResource) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "2.4.22.1"},
      {"version-2.4.22.0", "2.4.22.0"},
      {"unversioned", ""},
  };
  for (auto [variant, expected] : cases) {
    EXPECT_EQ(file_version_text(platform::read_file_version(standin(variant))), expected) << variant;
  }
}

TEST(WindowsStandinSdk, ExportsAreFoundByNameAndAMissingOneIsReported) {
  auto full = open_library(standin());
  auto lacking = open_library(standin("missing-wgb_start_tunnel"));
  EXPECT_TRUE(std::holds_alternative<platform::RawFunction>(full.symbol("wgb_start_tunnel")));
  // Finding the similarly named wgbp_start_tunnel in the same DLL shows that lookups there work,
  // so the failure on the next line is down to the one absent export.
  EXPECT_TRUE(std::holds_alternative<platform::RawFunction>(lacking.symbol("wgbp_start_tunnel")));
  EXPECT_TRUE(std::holds_alternative<platform::SystemFailure>(lacking.symbol("wgb_start_tunnel")));
}

TEST(WindowsStandinSdk, ALibraryWhoseDependencyIsMissingDoesNotLoad) {
  auto opened = platform::DynamicLibrary::open(standin("unloadable"));
  ASSERT_TRUE(std::holds_alternative<platform::SystemFailure>(opened));
  // Pins which failure is given, not just that loading failed.
  EXPECT_EQ(std::get<platform::SystemFailure>(opened), platform::SystemFailure::reported);
}

TEST(WindowsStandinSdk, RecordsAndResultsCrossTheDllBoundaryIntact) {
  testing::TempFolder folder;
  const auto journal_file = folder.path() / "journal.jsonl";
  set_script("HALVICOR_SDK_JOURNAL", platform::path_text(journal_file));
  // In order: seconds since the handshake, bytes sent, bytes received, loss and round-trip time.
  // All five differ, so a shifted or swapped field shows up below, and 0.25 is exact in binary, so
  // it can be compared for equality.
  set_script("HALVICOR_SDK_STATE", "42,1000,2000,0.25,17");

  SdkLibrary sdk(standin(), open_library(standin()));
  auto handle = sdk.get_handle_ex(Mode::Kernel);
  ASSERT_TRUE(handle.ok()) << handle.error();
  const InterfaceConfig iface{"private-key=", "10.8.0.2/32", "1.1.1.1", "1280", "51820"};
  const PeerConfig peer{"public-key=", "0.0.0.0/0", "vpn.example:51820", "psk=", 25};
  const SdkExtraSettings extra{"a.exe,\xC3\xA9.exe", std::nullopt, "10.0.0.0/8", std::nullopt};
  AmneziaConfig amnezia;
  // Two slots that aren't neighbours are filled, so the expected junk array has "4" at index 0,
  // "7" at index 3 and null elsewhere. A slot written to the wrong place would move one of them.
  amnezia.slots[AmneziaConfig::kJc] = "4";
  amnezia.slots[AmneziaConfig::kJd] = "7";
  ASSERT_TRUE(sdk.create_sdk_tunnel(Mode::Kernel, handle.value(), "Halvicor", iface, peer, extra, amnezia).ok());
  auto state = sdk.get_tunnel_state(Mode::Kernel, handle.value());
  sdk.release_handle(Mode::Kernel, handle.value());
  // The environment belongs to the whole process. Clearing both variables before the first
  // assertion on the results keeps a failure there from leaving them set for later tests; an empty
  // value makes _putenv_s remove the variable.
  set_script("HALVICOR_SDK_JOURNAL", "");
  set_script("HALVICOR_SDK_STATE", "");

  ASSERT_TRUE(state.ok()) << state.error();
  EXPECT_EQ(state.value().time_since_last_handshake, 42);
  EXPECT_EQ(state.value().tx_bytes, 1000U);
  EXPECT_EQ(state.value().rx_bytes, 2000U);
  EXPECT_EQ(state.value().estimated_loss, 0.25F);
  EXPECT_EQ(state.value().estimated_rtt, 17);

  std::vector<nlohmann::json> entries;
  std::ifstream in(journal_file);
  // The journal holds one JSON object per line, and parse throws on a broken line, which fails the
  // test.
  for (std::string line; std::getline(in, line);) entries.push_back(nlohmann::json::parse(line));
  // Four SDK calls were made, so four entries are expected in call order: index 1 is the creation
  // and index 3 the release. A call added above shifts these indexes.
  ASSERT_EQ(entries.size(), 4U);
  const auto& created = entries[1];
  EXPECT_EQ(created["call"], "wgb_create_tunnel_ex");
  EXPECT_FALSE(created.contains("violations")) << created;
  EXPECT_EQ(created["name"], "Halvicor");
  EXPECT_EQ(created["interface"],
            nlohmann::json::parse(R"({"private_key":"private-key=","address":"10.8.0.2/32","dns":"1.1.1.1",
              "mtu":"1280","listen_port":"51820","junk":["4",null,null,"7",null,null,null,null,null,null,null,
              null,null,null,null]})"));
  EXPECT_EQ(created["peer"], nlohmann::json::parse(R"({"public_key":"public-key=","preshared_key":"psk=",
              "allowed_ips":"0.0.0.0/0","endpoint":"vpn.example:51820","persistent_keepalive":25})"));
  EXPECT_EQ(created["extra"], nlohmann::json::parse(R"({"size":64,"allowed_apps":"a.exe,\u00e9.exe",
              "ignored_ips":"10.0.0.0/8","disallowed_apps":null,"fourth_text":null})"));
  EXPECT_EQ(entries[3]["call"], "wgb_release_handle");
  EXPECT_FALSE(entries[3].contains("violations")) << entries[3];
}

}  // namespace
}  // namespace halvicor::tunnel
