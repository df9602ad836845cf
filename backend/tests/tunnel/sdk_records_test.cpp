// The three records handed to create_tunnel_ex, read back at the offsets the SDK uses.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "tunnel/sdk_tunnel_records.hpp"

namespace halvicor::tunnel {
namespace {

// Copies the bytes at a fixed offset instead of naming a field, so a moved or resized field shows
// up as a wrong value. The offset must leave room for a whole pointer inside the record.
template <class Record>
const void* pointer_at(const Record& record, std::size_t offset) {
  const void* pointer = nullptr;
  std::memcpy(&pointer, reinterpret_cast<const char*>(&record) + offset, sizeof pointer);
  return pointer;
}

// Keeps a null pointer (nullopt) apart from a pointer to an empty text. The text is read up to its
// nul, so what it points to must still be alive.
template <class Record>
std::optional<std::string> narrow_at(const Record& record, std::size_t offset) {
  const auto* text = static_cast<const char*>(pointer_at(record, offset));
  return text ? std::optional<std::string>(text) : std::nullopt;
}

// The same reading for texts stored as UTF-16; using the narrow reader on such a field would stop
// at the zero byte inside the first ASCII letter.
template <class Record>
std::optional<std::u16string> wide_at(const Record& record, std::size_t offset) {
  const auto* text = static_cast<const char16_t*>(pointer_at(record, offset));
  return text ? std::optional<std::u16string>(text) : std::nullopt;
}

// T cannot be deduced from the arguments, so callers spell out both types. They also wrap the call
// in parentheses, because the comma between the types would otherwise split the macro's arguments.
template <class Record, class T>
T value_at(const Record& record, std::size_t offset) {
  T value{};
  std::memcpy(&value, reinterpret_cast<const char*>(&record) + offset, sizeof value);
  return value;
}

InterfaceConfig base_interface() { return {"private-key=", "10.8.0.2/32", std::nullopt, std::nullopt, std::nullopt}; }
PeerConfig base_peer() { return {"public-key=", "0.0.0.0/0", "vpn.example:51820", std::nullopt, std::nullopt}; }

// Fills slots from index 0 and leaves the rest unset. The list must not be longer than
// config.slots, since the index is not checked.
AmneziaConfig junk(std::initializer_list<std::optional<std::string>> first) {
  AmneziaConfig config;
  std::size_t slot = 0;
  for (const auto& value : first) config.slots[slot++] = value;
  return config;
}

// Starts out acceptable to build(), so a case states just what it changes and a rejection can be
// traced to that change.
struct Input {
  InterfaceConfig iface = base_interface();
  PeerConfig peer = base_peer();
  std::optional<SdkExtraSettings> extra;
  std::optional<AmneziaConfig> amnezia;
};

struct RecordCase {
  const char* name;
  std::function<void(Input&)> change;
  std::function<void(const SdkTunnelRecords&)> check;
};

TEST(SdkTunnelRecords, FieldsLandAtTheirOffsets) {
  const RecordCase cases[] = {
      {"required texts and nothing else", [](Input&) {},
       [](const SdkTunnelRecords& r) {
         const auto& ifc = r.interface_record();
         EXPECT_EQ(narrow_at(ifc, 0), "private-key=");
         EXPECT_EQ(narrow_at(ifc, 8), "10.8.0.2/32");
         // Covers the 23 pointers at offsets 16 to 192, so an absent text must be null rather than
         // a pointer to an empty string.
         for (std::size_t offset = 16; offset < 200; offset += 8) EXPECT_EQ(pointer_at(ifc, offset), nullptr) << offset;
         const auto& peer = r.peer_record();
         EXPECT_EQ(narrow_at(peer, 0), "public-key=");
         EXPECT_EQ(pointer_at(peer, 8), nullptr);
         EXPECT_EQ(narrow_at(peer, 16), "0.0.0.0/0");
         EXPECT_EQ(narrow_at(peer, 24), "vpn.example:51820");
         // The field has no separate mark for absence: a missing keepalive reads as 0.
         EXPECT_EQ((value_at<sdk_abi::SdkPeer, std::uint32_t>(peer, 32)), 0U);
         const auto& extra = r.extra_record();
         // The record begins with its own size: 8 bytes for this field plus seven pointers of 8
         // bytes make 64. It is filled in even when no extra settings are given.
         EXPECT_EQ((value_at<sdk_abi::SdkExtra, std::uint64_t>(extra, 0)), 64U);
         for (std::size_t offset = 8; offset < 64; offset += 8) EXPECT_EQ(pointer_at(extra, offset), nullptr) << offset;
         EXPECT_EQ(std::u16string(r.name()), u"Halvicor");
       }},
      {"dns, mtu and listen port stay texts",
       [](Input& in) {
         in.iface.dns = "1.1.1.1";
         in.iface.mtu = "1280";
         in.iface.listen_port = "51820";
         in.peer.preshared_key = "psk=";
         in.peer.persistent_keepalive = 25;
       },
       [](const SdkTunnelRecords& r) {
         EXPECT_EQ(narrow_at(r.interface_record(), 16), "1.1.1.1");
         EXPECT_EQ(narrow_at(r.interface_record(), 24), "1280");
         EXPECT_EQ(narrow_at(r.interface_record(), 32), "51820");
         EXPECT_EQ(narrow_at(r.peer_record(), 8), "psk=");
         EXPECT_EQ((value_at<sdk_abi::SdkPeer, std::uint32_t>(r.peer_record(), 32)), 25U);
       }},
      {"empty optional texts go as null",
       [](Input& in) {
         // Empty here means the same to the SDK as absent. Required texts differ: an empty one is
         // rejected, as the next test shows.
         in.iface.dns = "";
         in.peer.preshared_key = "";
         in.extra = SdkExtraSettings{"", "", "", std::nullopt};
       },
       [](const SdkTunnelRecords& r) {
         EXPECT_EQ(pointer_at(r.interface_record(), 16), nullptr);
         EXPECT_EQ(pointer_at(r.peer_record(), 8), nullptr);
         for (std::size_t offset = 8; offset < 64; offset += 8)
           EXPECT_EQ(pointer_at(r.extra_record(), offset), nullptr);
       }},
      {"junk 4, 40, 70 without jd",
       [](Input& in) {
         in.amnezia = junk({"4", "40", "70"});
       },
       [](const SdkTunnelRecords& r) {
         // Slot n lies at 80 + 8 * n, so slots 0 to 2 are at 80, 88 and 96, and the unset ones run
         // from 104 to 192.
         EXPECT_EQ(narrow_at(r.interface_record(), 80), "4");
         EXPECT_EQ(narrow_at(r.interface_record(), 88), "40");
         EXPECT_EQ(narrow_at(r.interface_record(), 96), "70");
         for (std::size_t offset = 104; offset < 200; offset += 8) {
           EXPECT_EQ(pointer_at(r.interface_record(), offset), nullptr) << offset;
         }
       }},
      {"a present but empty junk slot is null", [](Input& in) { in.amnezia = junk({""}); },
       [](const SdkTunnelRecords& r) { EXPECT_EQ(pointer_at(r.interface_record(), 80), nullptr); }},
      {"allowed applications in UTF-16, excluded destinations in UTF-8 between them",
       [](Input& in) {
         // The settings list disallowed applications before ignored addresses, but the record
         // holds them the other way round, at 24 and 16. The two bytes C3 A9 become the single
         // UTF-16 unit 00E9.
         in.extra = SdkExtraSettings{"a.exe,\xC3\xA9.exe", std::nullopt, "10.0.0.0/8,1.2.3.4", std::nullopt};
       },
       [](const SdkTunnelRecords& r) {
         EXPECT_EQ(wide_at(r.extra_record(), 8), u"a.exe,\u00E9.exe");
         EXPECT_EQ(narrow_at(r.extra_record(), 16), "10.0.0.0/8,1.2.3.4");
         EXPECT_EQ(pointer_at(r.extra_record(), 24), nullptr);
       }},
      {"disallowed applications at offset 24",
       [](Input& in) {
         in.extra = SdkExtraSettings{std::nullopt, "b.exe", std::nullopt, std::nullopt};
       },
       [](const SdkTunnelRecords& r) {
         EXPECT_EQ(pointer_at(r.extra_record(), 8), nullptr);
         EXPECT_EQ(wide_at(r.extra_record(), 24), u"b.exe");
       }},
  };
  for (const auto& c : cases) {
    Input in;
    c.change(in);
    auto records = SdkTunnelRecords::build("Halvicor", in.iface, in.peer, in.extra, in.amnezia);
    // Stops the test here because check reads records.value(). The case name is added by hand
    // since the trace is set one line later.
    ASSERT_TRUE(records.ok()) << c.name << ": " << records.error();
    SCOPED_TRACE(c.name);
    // in and records both outlive this call, which the checks need because they follow the
    // pointers kept in the records.
    c.check(records.value());
  }
}

TEST(SdkTunnelRecords, RejectionsComeInConversionOrder) {
  using namespace std::string_literals;
  // Where a case holds two bad inputs, they would give different messages or positions, so the
  // expected text tells which one was met first. Required texts are tested before the search for
  // nul bytes.
  const std::pair<std::function<void(Input&)>, std::string> cases[] = {
      {[](Input& in) { in.iface.address = ""; }, "interface requires private_key and address"},
      {[](Input& in) {
         in.iface.private_key = "";
         in.peer.endpoint = "";
       },
       "interface requires private_key and address"},
      {[](Input& in) { in.peer.allowed_ips = ""; }, "peer requires public_key, allowed_ips and endpoint"},
      {[](Input& in) { in.iface.private_key = "abcde\0fgh"s; }, "nul byte found in provided data at position: 5"},
      {[](Input& in) {
         // The endpoint's nul is at 1 and the MTU's at 2. The answer 2 shows that the interface is
         // converted before the peer.
         in.peer.endpoint = "e\0"s;
         in.iface.mtu = "12\0"s;
       },
       "nul byte found in provided data at position: 2"},
      {[](Input& in) {
         // The nul is at 5 in the allowed applications and at 7 in the ignored addresses. The
         // answer 7 shows that the ignored addresses come first, as they do not in the settings.
         in.extra = SdkExtraSettings{"a.exe\0b"s, std::nullopt, "1.2.3.4\0"s, std::nullopt};
       },
       "nul byte found in provided data at position: 7"},
      {[](Input& in) {
         // Position 5 belongs to the allowed applications; the junk slot would have given 0, so
         // the extra settings are converted before the junk.
         in.extra = SdkExtraSettings{"a.exe\0b"s, std::nullopt, std::nullopt, std::nullopt};
         in.amnezia = junk({"\0"s});
       },
       "nul byte found in provided data at position: 5"},
      {[](Input& in) {
         in.amnezia = junk({"4", "4\0"s});
       },
       "nul byte found in provided data at position: 1"},
  };
  for (const auto& [change, expected] : cases) {
    Input in;
    change(in);
    auto records = SdkTunnelRecords::build("Halvicor", in.iface, in.peer, in.extra, in.amnezia);
    ASSERT_FALSE(records.ok()) << expected;
    EXPECT_EQ(records.error(), expected);
  }
}

TEST(DebugQuoted, EscapesQuotesBackslashesAndControls) {
  const std::pair<std::string, std::string> cases[] = {
      {"Halvicor", R"("Halvicor")"},
      {R"(a"b\c)", R"("a\"b\\c")"},
      {"a\tb\r\nc", R"("a\tb\r\nc")"},
      {std::string("x\0y", 3), R"("x\0y")"},
      {"\x01\x1b\x7f", R"("\u{1}\u{1b}\u{7f}")"},
      {"\xC2\x85 caf\xC3\xA9", R"("\u{85} café")"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(debug_quoted(text), expected);
  EXPECT_EQ(debug_optional(std::nullopt), "None");
  // A present but empty text stays distinct from None, so the log can show a difference that the
  // SDK's record drops.
  EXPECT_EQ(debug_optional(""), R"(Some(""))");
  EXPECT_EQ(debug_optional("a.exe"), R"(Some("a.exe"))");
}

}  // namespace
}  // namespace halvicor::tunnel
