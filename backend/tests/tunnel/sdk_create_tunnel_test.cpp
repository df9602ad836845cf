// create_sdk_tunnel against the stand-in: what the SDK receives and what is logged.
#include <gtest/gtest.h>

#include "support/standin_sdk.hpp"
#include "tunnel/sdk_library.hpp"

namespace halvicor::tunnel {
namespace {

using nlohmann::json;

class CreateTunnelTest : public testing::SdkCallTest {
 protected:
  SdkLibrary sdk = testing::load_standin_sdk();
  InterfaceConfig iface{"cHJpdmF0ZQ==", "10.8.0.2/32", std::nullopt, std::nullopt, std::nullopt};
  PeerConfig peer{"cHVibGlj", "0.0.0.0/0", "vpn.example:51820", std::nullopt, std::nullopt};

  // Runs the whole life of a handle around one create call. The drop and the release also follow a
  // failed create, so their log lines appear in the failure tests too, and the create result is
  // kept aside to be returned last. The handle check is an EXPECT because gtest's ASSERT macros
  // need a function that returns void.
  Result<Unit> create(Mode mode, const std::optional<SdkExtraSettings>& extra,
                      const std::optional<AmneziaConfig>& amnezia) {
    auto handle = sdk.get_handle_ex(mode);
    EXPECT_TRUE(handle.ok());
    auto created = sdk.create_sdk_tunnel(mode, handle.value(), "Halvicor", iface, peer, extra, amnezia);
    sdk.drop_tunnel(mode, handle.value(), false);
    sdk.release_handle(mode, handle.value());
    return created;
  }

  // Finds the first journalled create call by its ending, which matches both the wgb_ and the
  // wgbp_ export. Null means the SDK was not reached. The scan reads "call" without testing for
  // it, so the entries ahead of the create must carry that key.
  json received() const {
    for (const auto& entry : journal.entries()) {
      if (entry["call"].get<std::string>().ends_with("create_tunnel_ex")) return entry;
    }
    return nullptr;
  }
};

TEST_F(CreateTunnelTest, TheSdkReceivesEveryValueInItsRecord) {
  iface.dns = "1.1.1.1";
  iface.mtu = "1280";
  iface.listen_port = "51820";
  peer.preshared_key = "cHNr";
  peer.persistent_keepalive = 25;
  AmneziaConfig junk;
  junk.slots[0] = "4";
  junk.slots[1] = "40";
  junk.slots[2] = "70";
  // The settings are positional: allowed applications, disallowed applications, ignored addresses
  // and a fourth text. Adapter mode leads to the wgbp_ export, Kernel mode to the wgb_ one.
  ASSERT_TRUE(
      create(Mode::Adapter, SdkExtraSettings{"a.exe,b.exe", std::nullopt, "10.0.0.0/8", std::nullopt}, junk).ok());

  const auto got = received();
  EXPECT_EQ(got["call"], "wgbp_create_tunnel_ex");
  EXPECT_EQ(got["name"], "Halvicor");
  // The junk list has 15 places: three filled from the slots above and twelve null. MTU and listen
  // port arrive as texts, whereas the peer's keepalive arrives as a number.
  EXPECT_EQ(got["interface"], (json{{"private_key", "cHJpdmF0ZQ=="},
                                    {"address", "10.8.0.2/32"},
                                    {"dns", "1.1.1.1"},
                                    {"mtu", "1280"},
                                    {"listen_port", "51820"},
                                    {"junk",
                                     {"4", "40", "70", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                      nullptr, nullptr, nullptr, nullptr, nullptr}}}));
  EXPECT_EQ(got["peer"], (json{{"public_key", "cHVibGlj"},
                               {"preshared_key", "cHNr"},
                               {"allowed_ips", "0.0.0.0/0"},
                               {"endpoint", "vpn.example:51820"},
                               {"persistent_keepalive", 25}}));
  EXPECT_EQ(got["extra"], (json{{"size", 64},
                                {"allowed_apps", "a.exe,b.exe"},
                                {"ignored_ips", "10.0.0.0/8"},
                                {"disallowed_apps", nullptr},
                                {"fourth_text", nullptr}}));
  EXPECT_FALSE(got.contains("violations")) << got;
  EXPECT_EQ(logged("ffi: -> wgbp_create"),
            std::vector<std::string>{"ffi: -> wgbp_create_tunnel_ex name=\"Halvicor\" extra.size=64 amnezia=true "
                                     "allowed_apps=Some(\"a.exe,b.exe\") disallowed_apps=None "
                                     "ignored_ips=Some(\"10.0.0.0/8\")"});
}

TEST_F(CreateTunnelTest, AnEmptyJunkSlotGoesAsNullYetCountsAsJunk) {
  AmneziaConfig junk;
  // The slot is present but empty. The SDK gets a null pointer for it, while the log line still
  // says amnezia=true. The empty allowed_apps splits the same way: null in the record, Some("") in
  // the log.
  junk.slots[0] = "";
  ASSERT_TRUE(create(Mode::Kernel, SdkExtraSettings{"", std::nullopt, std::nullopt, std::nullopt}, junk).ok());
  const auto got = received();
  EXPECT_EQ(got["interface"]["junk"][0], nullptr);
  EXPECT_EQ(got["extra"]["allowed_apps"], nullptr);
  EXPECT_EQ(logged("ffi: -> wgb_create"),
            std::vector<std::string>{"ffi: -> wgb_create_tunnel_ex name=\"Halvicor\" extra.size=64 amnezia=true "
                                     "allowed_apps=Some(\"\") disallowed_apps=None ignored_ips=None"});
}

TEST_F(CreateTunnelTest, ARejectedTextReachesNeitherLogNorSdk) {
  using namespace std::string_literals;
  // The s suffix keeps the nul and what follows it; a plain literal would end there and pass as a
  // shorter key. Five characters come before the nul, which gives position 5.
  iface.private_key = "cHJpd\0mF0ZQ=="s;
  auto created = create(Mode::Kernel, std::nullopt, std::nullopt);
  ASSERT_FALSE(created.ok());
  EXPECT_EQ(created.error(), "nul byte found in provided data at position: 5");
  // Texts are converted before the call line is written, so a rejected one leaves neither a line
  // nor a journal entry.
  EXPECT_TRUE(logged("ffi: -> wgb_create").empty());
  EXPECT_TRUE(received().is_null());
}

TEST_F(CreateTunnelTest, AFailedCreateShowsBothLines) {
  script.set("HALVICOR_SDK_RESULT_wgb_create_tunnel_ex", "0");
  auto created = create(Mode::Kernel, std::nullopt, std::nullopt);
  ASSERT_FALSE(created.ok());
  EXPECT_EQ(created.error(), "failed to create tunnel from supplied configuration");
  auto lines = logged("ffi: ");
  // Two ffi lines come before the create, so its call line has index 2. The extra record has its
  // size of 64 even though no extra settings were given.
  EXPECT_EQ(lines[2],
            "ffi: -> wgb_create_tunnel_ex name=\"Halvicor\" extra.size=64 amnezia=false "
            "allowed_apps=None disallowed_apps=None ignored_ips=None");
  EXPECT_EQ(lines[3], "ffi: <- wgb_create_tunnel_ex = 0");
}

TEST_F(CreateTunnelTest, AMissingCreateExportLeavesTheCallLineAlone) {
  // This variant lacks the one export, so the handle is still obtained and the failure comes from
  // the create itself.
  sdk = testing::load_standin_sdk("missing-wgb_create_tunnel_ex");
  auto created = create(Mode::Kernel, std::nullopt, std::nullopt);
  ASSERT_FALSE(created.ok());
  EXPECT_EQ(created.error(), "missing symbol wgb_create_tunnel_ex: GetProcAddress failed");
  auto lines = logged("ffi: ");
  ASSERT_GE(lines.size(), 4U);
  EXPECT_TRUE(lines[2].starts_with("ffi: -> wgb_create_tunnel_ex name="));
  // The call line is written before the symbol lookup fails, so no result line follows it and the
  // next entry is already the drop made by create().
  EXPECT_EQ(lines[3], "ffi: -> wgb_drop_tunnel preserve=false");
  EXPECT_TRUE(received().is_null());
}

TEST_F(CreateTunnelTest, NoKeyReachesTheLog) {
  peer.preshared_key = "cHNr";
  ASSERT_TRUE(create(Mode::Kernel, std::nullopt, std::nullopt).ok());
  // Reads the whole log without a prefix filter, so lines from the handle, drop and release calls
  // count too. The first literal repeats the fixture's private key and has to change with it, or
  // the search would look for a text that was not used.
  for (const auto& line : logged()) {
    EXPECT_EQ(line.find("cHJpdmF0ZQ=="), std::string::npos) << line;
    EXPECT_EQ(line.find("cHNr"), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace halvicor::tunnel
