/*
 * Checks the ICMP echo request that build_icmp_probe lays out byte by byte, the internet checksum,
 * and echo_reply_sequence, which picks the sequence number out of a reply or gives nothing.
 * Replies are built by hand here, then damaged in one place per case, so a rejection points to a
 * single check.
 */
#include "probe/echo_packet.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace halvicor::probe {
namespace {

using asio::ip::make_address_v4;

TEST(EchoPacket, RequestBytes) {
  auto p = build_icmp_probe(make_address_v4("10.77.0.2"), make_address_v4("1.1.1.1"), 0x1234, 2);
  const std::vector<std::uint8_t> header(p.begin(), p.begin() + 20);
  // The total length of 59 is 20 bytes of IP header, 8 of ICMP header and 31 of payload. Bytes 10
  // and 11 hold the checksum and are compared with themselves here; the checksum test further down
  // covers them.
  EXPECT_EQ(header, (std::vector<std::uint8_t>{0x45,       0,          0,  59, 0, 0, 0x40, 0, 64, 1,
                                               header[10], header[11], 10, 77, 0, 2, 1,    1, 1,  1}));
  EXPECT_EQ(std::vector<std::uint8_t>(p.begin() + 20, p.begin() + 22), (std::vector<std::uint8_t>{8, 0}));
  // Identifier 0x1234 and sequence 2, both in network byte order. The ICMP checksum at bytes 22
  // and 23 is left out above and checked at the end.
  EXPECT_EQ(std::vector<std::uint8_t>(p.begin() + 24, p.begin() + 28),
            (std::vector<std::uint8_t>{0x12, 0x34, 0x00, 0x02}));
  EXPECT_EQ(std::string(p.begin() + 28, p.end()), "vpn-client-reachability-probe00");
  // A correct checksum makes the sum over its range come out as zero.
  EXPECT_EQ(internet_checksum(std::span(p).first(20)), 0);
  EXPECT_EQ(internet_checksum(std::span(p).subspan(20)), 0);
}

TEST(EchoPacket, ChecksumFoldsCarriesAndPadsAnOddByte) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    std::uint16_t expected;
  } cases[] = {
      {{}, 0xFFFF},
      {{0x01}, 0xFEFF},                    // the odd byte is the high byte of its word
      {{0xFF, 0xFF, 0x00, 0x01}, 0xFFFE},  // 0xFFFF + 1 folds to 1
      // The worked example of RFC 1071: sum 0xddf2, checksum its complement.
      {{0x00, 0x01, 0xf2, 0x03, 0xf4, 0xf5, 0xf6, 0xf7}, static_cast<std::uint16_t>(~0xddf2)},
  };
  for (const auto& c : cases) EXPECT_EQ(internet_checksum(c.bytes), c.expected) << c.bytes.size();
}

// An echo reply as a server sends it, header length `ihl` words.
std::vector<std::uint8_t> reply(std::uint16_t id, std::uint16_t seq, std::uint8_t ihl = 5) {
  // The length field counts 4-byte words: 5 gives 20 bytes, while 6 gives 24 and moves the ICMP
  // fields along by 4.
  std::size_t h = ihl * 4u;
  std::vector<std::uint8_t> p(h + 8 + 31, 0);
  p[0] = static_cast<std::uint8_t>(0x40 | ihl);
  // Protocol 1 is ICMP. Type and code stay zero, which is what marks an echo reply.
  p[9] = 1;
  p[h + 4] = static_cast<std::uint8_t>(id >> 8);
  p[h + 5] = static_cast<std::uint8_t>(id);
  p[h + 6] = static_cast<std::uint8_t>(seq >> 8);
  p[h + 7] = static_cast<std::uint8_t>(seq);
  return p;
}

TEST(EchoPacket, ReplyChecksInOrder) {
  // Takes the packet by value and returns the altered copy, so a case differs from a valid reply
  // in one byte. For example, 0x44 at offset 0 keeps version 4 but claims a 16-byte header.
  auto with = [](std::vector<std::uint8_t> p, std::size_t at, std::uint8_t value) {
    p[at] = value;
    return p;
  };
  struct Case {
    const char* name;
    std::vector<std::uint8_t> packet;
    std::optional<std::uint16_t> sequence;
  } cases[] = {
      {"a reply", reply(0xBEEF, 3), 3},
      {"options in the header", reply(0xBEEF, 4, 6), 4},
      {"any sequence is handed on", reply(0xBEEF, 7), 7},
      {"shorter than a header", std::vector<std::uint8_t>(19, 0x45), std::nullopt},
      {"IPv6", with(reply(0xBEEF, 1), 0, 0x65), std::nullopt},
      {"not ICMP", with(reply(0xBEEF, 1), 9, 17), std::nullopt},
      {"header length below 20", with(reply(0xBEEF, 1), 0, 0x44), std::nullopt},
      {"ICMP header cut short",
       [] {
         auto p = reply(0xBEEF, 1);
         // One byte short of the 20 + 8 that the two headers need.
         p.resize(27);
         return p;
       }(),
       std::nullopt},
      {"an echo request", with(reply(0xBEEF, 1), 20, 8), std::nullopt},
      {"a nonzero code", with(reply(0xBEEF, 1), 21, 1), std::nullopt},
      {"another identifier", reply(0xBEEE, 1), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(echo_reply_sequence(c.packet, 0xBEEF), c.sequence) << c.name;
}

}  // namespace
}  // namespace halvicor::probe
