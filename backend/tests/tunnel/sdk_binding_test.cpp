// The wrappers against the stand-in SDK, loaded for real: what is called,
// what is logged around each call and how results are judged.
#include <gtest/gtest.h>

#include <regex>

#include "support/standin_sdk.hpp"
#include "tunnel/sdk_library.hpp"

namespace halvicor::tunnel {
namespace {

using testing::load_standin_sdk;
using Lines = std::vector<std::string>;

const InterfaceConfig kInterface{"private-key=", "10.8.0.2/32", std::nullopt, std::nullopt, std::nullopt};
const PeerConfig kPeer{"public-key=", "0.0.0.0/0", "vpn.example:51820", std::nullopt, std::nullopt};

class SdkBindingTest : public testing::SdkCallTest {
 protected:
  // Brings a tunnel up the way connect does, with the kill switch.
  SdkHandle bring_up(const SdkLibrary& sdk, Mode mode) {
    auto handle = sdk.get_handle_ex(mode);
    EXPECT_TRUE(handle.ok()) << handle.error();
    EXPECT_TRUE(
        sdk.create_sdk_tunnel(mode, handle.value(), "Halvicor", kInterface, kPeer, std::nullopt, std::nullopt).ok());
    EXPECT_TRUE(sdk.set_network_lock_mode(mode, handle.value(), true).ok());
    EXPECT_TRUE(sdk.start_tunnel(mode, handle.value()).ok());
    EXPECT_TRUE(sdk.drop_all_tcp_sockets(mode, handle.value()).ok());
    return handle.value();
  }

  static void tear_down(const SdkLibrary& sdk, Mode mode, const SdkHandle& handle) {
    sdk.stop_tunnel(mode, handle);
    sdk.drop_tunnel(mode, handle, false);
    sdk.release_handle(mode, handle);
  }
};

TEST_F(SdkBindingTest, EachModeCallsItsOwnFamilyAndLogsAroundEveryCall) {
  auto sdk = load_standin_sdk();
  for (auto [mode, prefix] : {std::pair{Mode::Kernel, "wgb_"}, std::pair{Mode::Adapter, "wgbp_"}}) {
    const auto before = logged().size();
    auto handle = bring_up(sdk, mode);
    auto state = sdk.get_tunnel_state(mode, handle);
    ASSERT_TRUE(state.ok());
    EXPECT_EQ(state.value().time_since_last_handshake, 0);
    tear_down(sdk, mode, handle);

    const auto entries = journal.entries();
    const auto& handle_entry = entries[entries.size() - 9];
    EXPECT_EQ(handle_entry["call"], std::string(prefix) + "get_handle_ex");
    EXPECT_EQ(handle_entry["level"], 2);
    EXPECT_EQ(handle_entry["context"], "0x0");
    EXPECT_EQ(handle_entry["flag"], false);
    EXPECT_TRUE(handle_entry["log_callback"] && handle_entry["event_callback"]);
    const std::string shown = handle_entry["handle"];
    EXPECT_TRUE(std::regex_match(shown, std::regex("0x[0-9a-f]+"))) << shown;
    for (std::size_t i = entries.size() - 8; i < entries.size(); ++i) {
      EXPECT_EQ(entries[i]["handle"], shown) << entries[i];
      EXPECT_FALSE(entries[i].contains("violations")) << entries[i];
    }

    const std::string p = prefix;
    auto lines = logged();
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(before));
    EXPECT_EQ(lines, (Lines{
                         "ffi: -> " + p + "get_handle_ex",
                         "ffi: <- " + p + "get_handle_ex = " + shown,
                         "ffi: -> " + p +
                             "create_tunnel_ex name=\"Halvicor\" extra.size=64 amnezia=false allowed_apps=None "
                             "disallowed_apps=None ignored_ips=None",
                         "ffi: <- " + p + "create_tunnel_ex = 1",
                         "ffi: -> " + p + "set_network_lock_mode enabled=true",
                         "ffi: <- " + p + "set_network_lock_mode = 1",
                         "ffi: -> " + p + "start_tunnel",
                         "ffi: <- " + p + "start_tunnel = 1",
                         "ffi: -> " + p + "drop_all_tcp_sockets",
                         "ffi: <- " + p + "drop_all_tcp_sockets = 1",
                         "ffi: -> " + p + "stop_tunnel",
                         "ffi: <- " + p + "stop_tunnel",
                         "ffi: -> " + p + "drop_tunnel preserve=false",
                         "ffi: <- " + p + "drop_tunnel",
                         "ffi: -> " + p + "release_handle",
                         "ffi: <- " + p + "release_handle",
                     }));
  }
}

struct ResultCase {
  const char* export_name;
  const char* scripted;
  std::function<Result<Unit>(const SdkLibrary&, const SdkHandle&)> call;
  const char* failure;
};

TEST_F(SdkBindingTest, OnlyResultOneIsSuccess) {
  auto sdk = load_standin_sdk();
  const ResultCase cases[] = {
      {"wgb_start_tunnel", "0", [](auto& s, auto& h) { return s.start_tunnel(Mode::Kernel, h); },
       "failed to start tunnel"},
      {"wgb_start_tunnel", "2", [](auto& s, auto& h) { return s.start_tunnel(Mode::Kernel, h); },
       "failed to start tunnel"},
      {"wgb_start_tunnel", "-1", [](auto& s, auto& h) { return s.start_tunnel(Mode::Kernel, h); },
       "failed to start tunnel"},
      {"wgb_set_network_lock_mode", "0",
       [](auto& s, auto& h) { return s.set_network_lock_mode(Mode::Kernel, h, false); },
       "failed to set network lock (kill switch) mode"},
      {"wgb_drop_all_tcp_sockets", "0", [](auto& s, auto& h) { return s.drop_all_tcp_sockets(Mode::Kernel, h); },
       "failed to drop tcp sockets"},
      {"wgb_create_tunnel_ex", "0",
       [](auto& s, auto& h) {
         return s.create_sdk_tunnel(Mode::Kernel, h, "Halvicor", kInterface, kPeer, std::nullopt, std::nullopt);
       },
       "failed to create tunnel from supplied configuration"},
  };
  for (const auto& c : cases) {
    auto handle = sdk.get_handle_ex(Mode::Kernel);
    ASSERT_TRUE(handle.ok());
    script.set(std::string("HALVICOR_SDK_RESULT_") + c.export_name, c.scripted);
    auto result = c.call(sdk, handle.value());
    script.unset(std::string("HALVICOR_SDK_RESULT_") + c.export_name);
    ASSERT_FALSE(result.ok()) << c.export_name << " " << c.scripted;
    EXPECT_EQ(result.error(), c.failure);
    const auto last = logged("ffi: ").back();
    EXPECT_TRUE(last.starts_with(std::string("ffi: <- ") + c.export_name) &&
                last.ends_with(std::string(" = ") + c.scripted))
        << last;
    tear_down(sdk, Mode::Kernel, handle.value());
  }
}

TEST_F(SdkBindingTest, ResettingTheNetworkLockHasNoPrefixAndNoLogLines) {
  auto sdk = load_standin_sdk();
  const auto before = logged().size();
  EXPECT_TRUE(sdk.wg_reset_network_lock().ok());
  script.set("HALVICOR_SDK_RESULT_wg_reset_network_lock", "0");
  auto failed = sdk.wg_reset_network_lock();
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), "failed to reset network lock");
  EXPECT_EQ(logged().size(), before);
  EXPECT_EQ(journal.calls(), (Lines{"wg_reset_network_lock", "wg_reset_network_lock"}));

  auto without = load_standin_sdk("missing-wg_reset_network_lock").wg_reset_network_lock();
  ASSERT_FALSE(without.ok());
  EXPECT_EQ(without.error(), "GetProcAddress failed");
}

TEST_F(SdkBindingTest, ANullHandleNamesTheHandleKind) {
  auto sdk = load_standin_sdk();
  for (auto [mode, prefix, kind] :
       {std::tuple{Mode::Kernel, "wgb_", "transparent"}, std::tuple{Mode::Adapter, "wgbp_", "tunnel-adapter"}}) {
    script.set(std::string("HALVICOR_SDK_RESULT_") + prefix + "get_handle_ex", "0");
    auto handle = sdk.get_handle_ex(mode);
    ASSERT_FALSE(handle.ok());
    EXPECT_EQ(handle.error(), std::string("wgbooster returned a null ") + kind +
                                  " handle (ensure the matching WireSock driver is installed)");
    EXPECT_EQ(logged("ffi: ").back(), std::string("ffi: <- ") + prefix + "get_handle_ex = 0x0");
  }
}

struct MissingCase {
  const char* variant;
  std::function<std::optional<std::string>(const SdkLibrary&, const SdkHandle&)> call;
  std::optional<std::string> failure;  // none: skipped silently
};

TEST_F(SdkBindingTest, AMissingExportFailsOnlyTheCallsWhoseResultMatters) {
  auto unit_error = [](const Result<Unit>& r) { return r.ok() ? std::nullopt : std::optional(r.error()); };
  const MissingCase cases[] = {
      {"missing-wgb_set_network_lock_mode",
       [&](auto& s, auto& h) { return unit_error(s.set_network_lock_mode(Mode::Kernel, h, true)); },
       "missing symbol wgb_set_network_lock_mode: GetProcAddress failed"},
      {"missing-wgb_start_tunnel", [&](auto& s, auto& h) { return unit_error(s.start_tunnel(Mode::Kernel, h)); },
       "missing symbol wgb_start_tunnel: GetProcAddress failed"},
      {"missing-wgb_drop_all_tcp_sockets",
       [&](auto& s, auto& h) { return unit_error(s.drop_all_tcp_sockets(Mode::Kernel, h)); },
       "missing symbol wgb_drop_all_tcp_sockets: GetProcAddress failed"},
      {"missing-wgb_get_tunnel_state",
       [](auto& s, auto& h) {
         auto state = s.get_tunnel_state(Mode::Kernel, h);
         return state.ok() ? std::nullopt : std::optional(state.error());
       },
       "missing symbol wgb_get_tunnel_state: GetProcAddress failed"},
      {"missing-wgb_get_tunnel_active",
       [](auto& s, auto&) {
         auto found = resolve_sdk_symbol(s.library(), Mode::Kernel, "get_tunnel_active");
         return found.ok() ? std::nullopt : std::optional(found.error());
       },
       "missing symbol wgb_get_tunnel_active: GetProcAddress failed"},
      {"missing-wgb_stop_tunnel", [](auto& s, auto& h) { return s.stop_tunnel(Mode::Kernel, h), std::nullopt; },
       std::nullopt},
      {"missing-wgb_drop_tunnel", [](auto& s, auto& h) { return s.drop_tunnel(Mode::Kernel, h, false), std::nullopt; },
       std::nullopt},
      {"missing-wgb_release_handle", [](auto& s, auto& h) { return s.release_handle(Mode::Kernel, h), std::nullopt; },
       std::nullopt},
  };
  for (const auto& c : cases) {
    auto sdk = load_standin_sdk(c.variant);
    auto handle = sdk.get_handle_ex(Mode::Kernel);
    ASSERT_TRUE(handle.ok()) << c.variant;
    const auto lines_before = logged().size();
    const auto calls_before = journal.calls().size();
    EXPECT_EQ(c.call(sdk, handle.value()), c.failure) << c.variant;
    EXPECT_EQ(logged().size(), lines_before) << c.variant << ": a missing export writes no ffi line";
    EXPECT_EQ(journal.calls().size(), calls_before) << c.variant;
    // The other family is still there: no fallback either way, and nothing else is affected.
    EXPECT_TRUE(resolve_sdk_symbol(sdk.library(), Mode::Adapter, std::string(c.variant).substr(12)).ok()) << c.variant;
  }
}

TEST_F(SdkBindingTest, TearingDownWithoutStopStillDropsAndReleases) {
  auto sdk = load_standin_sdk("missing-wgb_stop_tunnel");
  auto handle = bring_up(sdk, Mode::Kernel);
  tear_down(sdk, Mode::Kernel, handle);
  auto calls = journal.calls();
  EXPECT_EQ(Lines(calls.end() - 2, calls.end()), (Lines{"wgb_drop_tunnel", "wgb_release_handle"}));
  auto lines = logged("ffi: ");
  EXPECT_EQ(Lines(lines.end() - 4, lines.end()),
            (Lines{"ffi: -> wgb_drop_tunnel preserve=false", "ffi: <- wgb_drop_tunnel", "ffi: -> wgb_release_handle",
                   "ffi: <- wgb_release_handle"}));
}

TEST_F(SdkBindingTest, AMissingHandleExportDoesNotFallBackToTheOtherFamily) {
  auto sdk = load_standin_sdk("missing-wgb_get_handle_ex");
  auto kernel = sdk.get_handle_ex(Mode::Kernel);
  ASSERT_FALSE(kernel.ok());
  EXPECT_EQ(kernel.error(), "missing symbol wgb_get_handle_ex: GetProcAddress failed");
  EXPECT_TRUE(logged("ffi: ").empty());
  auto adapter = sdk.get_handle_ex(Mode::Adapter);
  ASSERT_TRUE(adapter.ok());
  sdk.release_handle(Mode::Adapter, adapter.value());
}

TEST_F(SdkBindingTest, AHandleKeepsItsLibraryLoadedAfterTheLibraryIsReplaced) {
  auto handle = [] {
    auto sdk = load_standin_sdk();
    auto made = sdk.get_handle_ex(Mode::Kernel);
    EXPECT_TRUE(made.ok());
    return made.value();
  }();
  // Had the first library been unloaded, a fresh copy would not know the handle.
  auto replacement = load_standin_sdk();
  replacement.release_handle(Mode::Kernel, handle);
  const auto last = journal.entries().back();
  EXPECT_EQ(last["call"], "wgb_release_handle");
  EXPECT_FALSE(last.contains("violations")) << last;
}

}  // namespace
}  // namespace halvicor::tunnel
