/*
 * Feeds whole configuration texts to parse_wg_config and compares the fields of the result, or its
 * error text, with what each table row expects. Rows are built by joining the shared [Interface]
 * and [Peer] fragments with the few lines under test, so the place where a line is added decides
 * which section it falls in. One table covers texts that parse, one the keepalive number and one
 * the texts that are refused. The last test calls normalize_list_value directly; its rules also
 * show in the list-key rows of the first table.
 */
#include "tunnel_config/wg_config.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace halvicor::tunnel {
namespace {

// Must end with a line feed and have no other section after it: rows append lines such as "DNS
// =\n" straight to it and count on them landing under [Interface].
const std::string kInterface = "[Interface]\nPrivateKey = cHJpdmF0ZQ==\nAddress = 10.8.0.2/32\n";
// Text added after this falls under [Peer], which is how a second "Endpoint = ..." line overrides
// the one here.
const std::string kPeer = "[Peer]\nPublicKey = cHVibGlj\nAllowedIPs = 0.0.0.0/0\nEndpoint = vpn.example:51820\n";
// Built at start-up from the two strings above, so it has to stay below them: globals in one
// source file are initialised in the order they are defined.
const std::string kMinimal = kInterface + kPeer;

// Compared word for word. A key that is absent and a required key with an empty value both lead to
// this text.
constexpr const char* kMissingInterface = "config is missing [Interface] PrivateKey/Address";
constexpr const char* kMissingPeer = "config is missing [Peer] PublicKey/AllowedIPs/Endpoint";

// The name is printed only when the text fails to parse. A mismatch inside check is reported by
// the line of its own expectation.
struct ParseCase {
  const char* name;
  std::string text;
  std::function<void(const TunnelConfig&)> check;
};

TEST(ParseWgConfig, ReadsWhatTheTextSays) {
  const ParseCase cases[] = {
      {"keys in any letter case, blanks around =, base64 padding kept",
       "[INTERFACE]\n  privatekey=abc+/def=  \nADDRESS   =   10.0.0.2/32, fd00::2/128\n[peer]\nPUBLICKEY = "
       "pub==\nallowedips=0.0.0.0/0\nEndPoint= host:1\n",
       [](const TunnelConfig& c) {
         // The value itself ends in "=", so the line is split at its first "=" only:
         // "privatekey=abc+/def=  " gives the key "privatekey" and, after trimming, the value
         // "abc+/def=".
         EXPECT_EQ(c.interface.private_key, "abc+/def=");
         // The blank after the comma stays, because the address is not a list key and is not
         // normalised.
         EXPECT_EQ(c.interface.address, "10.0.0.2/32, fd00::2/128");
         EXPECT_EQ(c.peer.public_key, "pub==");
         EXPECT_EQ(c.peer.endpoint, "host:1");
       }},
      {"windows line endings",
       "[Interface]\r\nPrivateKey = k\r\nAddress = a\r\n[Peer]\r\nPublicKey = p\r\n"
       "AllowedIPs = i\r\nEndpoint = e\r\n",
       [](const TunnelConfig& c) {
         // The carriage return before the line feed must not end up in the value, or this would
         // read "k\r".
         EXPECT_EQ(c.interface.private_key, "k");
         EXPECT_EQ(c.peer.endpoint, "e");
       }},
      {"last line without line feed counts", kInterface + "[Peer]\nPublicKey=p\nAllowedIPs=i\nEndpoint=last",
       [](const TunnelConfig& c) { EXPECT_EQ(c.peer.endpoint, "last"); }},
      {"a # later in a line is part of the value", kInterface + kPeer + "Endpoint = host:51820 # backup\n",
       [](const TunnelConfig& c) { EXPECT_EQ(c.peer.endpoint, "host:51820 # backup"); }},
      {"whole-line comments and lines without = are skipped",
       "# [Peer]\n" + kInterface + "   # PrivateKey = other\njust words\n" + kPeer,
       [](const TunnelConfig& c) { EXPECT_EQ(c.interface.private_key, "cHJpdmF0ZQ=="); }},
      {"optional texts are taken unchanged, mtu stays text",
       kInterface + "DNS = 1.1.1.1, 8.8.8.8\nMTU = 1280abc\nListenPort = 5\nH1 = 7\n" + kPeer + "PresharedKey = psk=\n",
       [](const TunnelConfig& c) {
         EXPECT_EQ(c.interface.dns, "1.1.1.1, 8.8.8.8");
         EXPECT_EQ(c.interface.mtu, "1280abc");
         EXPECT_EQ(c.interface.listen_port, "5");
         EXPECT_EQ(c.peer.preshared_key, "psk=");
       }},
      {"an empty optional value is present and empty", kInterface + "DNS =\n" + kPeer,
       [](const TunnelConfig& c) {
         // An optional without a value never equals "", so this tells a key written with nothing
         // after "=" from a key that is not there, such as the MTU on the next line.
         EXPECT_EQ(c.interface.dns, "");
         EXPECT_FALSE(c.interface.mtu);
       }},
      {"later lines overwrite earlier ones", kInterface + "Address = 10.9.0.2/32\n" + kPeer,
       [](const TunnelConfig& c) { EXPECT_EQ(c.interface.address, "10.9.0.2/32"); }},
      {"a second peer overwrites key by key", kMinimal + "[Peer]\nEndpoint = second:2\n",
       [](const TunnelConfig& c) {
         // Both [Peer] sections write to the same peer. The second one names only Endpoint, so the
         // public key and the allowed addresses of the first remain.
         EXPECT_EQ(c.peer.endpoint, "second:2");
         EXPECT_EQ(c.peer.public_key, "cHVibGlj");
         EXPECT_EQ(c.peer.allowed_ips, "0.0.0.0/0");
       }},
      {"junk values go to the first four slots as written", kInterface + "Jc = 4\nJmin=\nJMAX = 70x\nJd = 1\n" + kPeer,
       [](const TunnelConfig& c) {
         EXPECT_EQ(c.amnezia.slots[AmneziaConfig::kJc], "4");
         // An empty junk value still fills its slot. A slot is absent only when its key was not
         // written.
         EXPECT_EQ(c.amnezia.slots[AmneziaConfig::kJmin], "");
         EXPECT_EQ(c.amnezia.slots[AmneziaConfig::kJmax], "70x");
         EXPECT_EQ(c.amnezia.slots[AmneziaConfig::kJd], "1");
         // Starts at 4 because the four named slots take indexes 0 to 3; no other slot may have
         // been touched.
         for (std::size_t slot = 4; slot < AmneziaConfig::kSlotCount; ++slot) EXPECT_FALSE(c.amnezia.slots[slot]);
       }},
      {"junk keys under [Peer] are skipped", kMinimal + "Jc = 4\n",
       [](const TunnelConfig& c) { EXPECT_TRUE(c.amnezia.empty()); }},
      {"list keys are taken anywhere and normalised",
       "AllowedApps = , a.exe ,, b.exe ,\n" + kInterface + "DisallowedApps = c.exe\n" + kPeer +
           "DisallowedIPs = 10.0.0.0/8 , 192.168.0.0/16\n[Other]\nAllowedApps = d.exe,  e.exe\n",
       [](const TunnelConfig& c) {
         // The key appears twice, before any header and under [Other]. The later list replaces the
         // earlier one as a whole, so a.exe and b.exe are gone rather than joined with the new
         // entries.
         EXPECT_EQ(c.extra.allowed_apps, "d.exe,e.exe");
         EXPECT_EQ(c.extra.disallowed_apps, "c.exe");
         EXPECT_EQ(c.extra.disallowed_ips, "10.0.0.0/8,192.168.0.0/16");
       }},
      {"a list before any header is kept", "AllowedApps = , a.exe ,, b.exe ,\n" + kMinimal,
       [](const TunnelConfig& c) { EXPECT_EQ(c.extra.allowed_apps, "a.exe,b.exe"); }},
      {"a later empty list clears an earlier one", kMinimal + "AllowedApps = a.exe\nallowedapps = , ,\n",
       [](const TunnelConfig& c) { EXPECT_FALSE(c.extra.allowed_apps); }},
      {"an unknown section takes no interface keys", kMinimal + "[Interface2]\nPrivateKey = other\n",
       [](const TunnelConfig& c) { EXPECT_EQ(c.interface.private_key, "cHJpdmF0ZQ=="); }},
      {"a header with a comment is an ordinary line and keeps the section",
       kInterface + "[Peer] # main\nPublicKey = p\nAllowedIPs = i\nEndpoint = e\n" + kPeer,
       [](const TunnelConfig& c) { EXPECT_EQ(c.peer.public_key, "cHVibGlj"); }},
  };
  for (const auto& c : cases) {
    auto parsed = parse_wg_config(c.text);
    // Stops the test at the first text that is refused, since there is no value to hand to check.
    ASSERT_TRUE(parsed.ok()) << c.name << ": " << parsed.error();
    c.check(parsed.value());
  }
}

TEST(ParseWgConfig, KeepaliveIsAnUnsigned32BitDecimalOrAbsent) {
  // A leading "+" and leading zeros are accepted. 4294967295 is the largest 32-bit number, so one
  // more no longer fits and the field becomes absent instead of wrapping round to 0.
  const std::pair<const char*, std::optional<std::uint32_t>> cases[] = {
      {"25", 25},           {"+25", 25},           {"0025", 25},          {"4294967295", 4294967295U},
      {"-1", std::nullopt}, {"", std::nullopt},    {"25s", std::nullopt}, {"4294967296", std::nullopt},
      {"+", std::nullopt},  {"2 5", std::nullopt},
  };
  for (const auto& [value, expected] : cases) {
    // An earlier valid value never survives a later line.
    auto parsed = parse_wg_config(kMinimal + "PersistentKeepalive = 10\nPersistentKeepalive = " + value + "\n");
    // A bad keepalive does not make the configuration fail; it only leaves the field empty.
    ASSERT_TRUE(parsed.ok()) << value;
    EXPECT_EQ(parsed.value().peer.persistent_keepalive, expected) << value;
  }
}

TEST(ParseWgConfig, FailsWithTheInterfaceTextFirst) {
  // The empty text lacks both sections yet gives the interface error, so that part is checked
  // first. A lone "\r" ends no line, so "[Interface]\rPrivateKey = k..." runs on to the next line
  // feed and is no header. A byte order mark or blanks inside the brackets spoil the header too,
  // and the keys below it then count for nothing.
  const std::pair<const char*, std::string> cases[] = {
      {kMissingInterface, ""},
      {kMissingInterface, kPeer},
      {kMissingInterface, "[Interface]\nAddress = a\n" + kPeer},
      {kMissingInterface, "[Interface]\nPrivateKey =\nAddress = a\n" + kPeer},
      {kMissingInterface, "[Interface]\rPrivateKey = k\rAddress = a\r" + kPeer},
      {kMissingInterface, "\xEF\xBB\xBF" + kMinimal},
      {kMissingInterface, "[ Interface ]\nPrivateKey = k\nAddress = a\n" + kPeer},
      {kMissingInterface, "[Peer]\nPrivateKey = k\nAddress = a\n" + kPeer},
      {kMissingPeer, kInterface},
      {kMissingPeer, kInterface + "[Peer]\nPublicKey = p\nAllowedIPs = i\nEndpoint =\n"},
      {kMissingPeer, kInterface + "[Peer]\nPublicKey = p\nEndpoint = e\n"},
      {kMissingPeer, kInterface + "[Peers]\nPublicKey = p\nAllowedIPs = i\nEndpoint = e\n"},
  };
  for (const auto& [expected, text] : cases) {
    auto parsed = parse_wg_config(text);
    ASSERT_FALSE(parsed.ok()) << text;
    EXPECT_EQ(parsed.error(), expected) << text;
  }
}

TEST(NormalizeListValue, TrimsDropsEmptiesAndJoins) {
  // The second row splits into five pieces, of which three are blank and dropped. Blanks inside an
  // entry and repeated entries stay. The bytes C2 A0 are a no-break space in UTF-8 and are trimmed
  // like a tab. When no entry is left the result is absent, not an empty string, which is how a
  // later empty list clears an earlier one.
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"a.exe", "a.exe"},
      {" , a.exe ,, b c.exe , ", "a.exe,b c.exe"},
      {"a.exe,a.exe", "a.exe,a.exe"},
      {"\xC2\xA0x\xC2\xA0,\ty", "x,y"},
      {" , ,", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(normalize_list_value(input), expected) << input;
}

}  // namespace
}  // namespace halvicor::tunnel
