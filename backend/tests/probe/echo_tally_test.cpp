// The echo round's figures from send and read times the test chooses.
#include "probe/echo_tally.hpp"

#include <gtest/gtest.h>

#include <asio/ip/address_v4.hpp>

#include "probe/echo_packet.hpp"

namespace halvicor::probe {
namespace {

using namespace std::chrono_literals;
using Kind = EchoReply::Kind;
using std::chrono::milliseconds;

constexpr std::uint16_t kIdentifier = 0xBEEF;
constexpr std::uint16_t kOtherIdentifier = 0xBEEE;

// A packet read from the tunnel, `at` after the round began.
struct Read {
  std::uint16_t sequence;
  milliseconds at;
  Kind expected = Kind::counted;
  std::uint16_t identifier = kIdentifier;
};

struct Case {
  const char* name;
  std::vector<std::uint16_t> sent;  // each request leaves 50 ms times its sequence after the round began
  std::vector<Read> reads;          // in the order they are read
  std::optional<milliseconds> rtt;
  double loss;
  bool all_answered;
};

EchoTally::Clock::time_point at(milliseconds offset) { return EchoTally::Clock::time_point{} + offset; }

milliseconds sent_time(std::uint16_t sequence) { return sequence * 50ms; }

// A reply is its request with the type of an echo reply.
EchoPacket reply_packet(std::uint16_t identifier, std::uint16_t sequence) {
  auto packet = build_icmp_probe(asio::ip::make_address_v4("10.77.0.2"), asio::ip::make_address_v4("10.77.0.1"),
                                 identifier, sequence);
  packet[20] = 0;
  return packet;
}

// Plays the sends and the reads in the order of their times, a send before a
// read at the same time, and checks what the tally made of each read.
EchoTally play(const Case& c) {
  EchoTally tally(kIdentifier);
  std::size_t next = 0;
  auto send_until = [&](milliseconds until) {
    for (; next < c.sent.size() && sent_time(c.sent[next]) <= until; ++next) {
      tally.note_sent(c.sent[next], at(sent_time(c.sent[next])));
    }
  };
  for (const auto& read : c.reads) {
    send_until(read.at);
    const EchoReply got = tally.take_reply(reply_packet(read.identifier, read.sequence), at(read.at));
    EXPECT_EQ(got.kind, read.expected) << c.name << ": seq " << read.sequence << " at " << read.at.count() << " ms";
    if (got.kind != Kind::not_this_echo) {
      EXPECT_EQ(got.sequence, read.sequence) << c.name;
    }
  }
  send_until(milliseconds::max());
  return tally;
}

const std::vector<std::uint16_t> kAllFive{0, 1, 2, 3, 4};

TEST(EchoTally, FiguresFromInjectedTimes) {
  const Case cases[] = {
      // Requests leave at 0, 50, 100, 150 and 200 ms.
      {"each reply timed from its own request",
       kAllFive,
       {{0, 10ms}, {1, 60ms}, {2, 110ms}, {3, 160ms}, {4, 210ms}},
       10ms,
       0.0,
       true},
      {"a lone reply read after a later request left", kAllFive, {{3, 230ms}}, 80ms, 0.8, false},
      {"replies out of order, each to its own request",
       kAllFive,
       {{4, 210ms}, {2, 220ms}, {0, 230ms}},
       120ms,
       0.4,
       false},
      {"a duplicate counts once, with the first reply's time",
       kAllFive,
       {{2, 120ms}, {2, 900ms, Kind::unexpected}},
       20ms,
       0.8,
       false},
      {"a duplicate does not stand in for a missing reply",
       kAllFive,
       {{0, 10ms}, {0, 20ms, Kind::unexpected}, {1, 60ms}, {2, 110ms}, {3, 160ms}},
       10ms,
       0.2,
       false},
      {"a reply before its request left is not counted, the one after it is",
       kAllFive,
       {{1, 20ms, Kind::unexpected}, {1, 65ms}},
       15ms,
       0.8,
       false},
      {"sequences beyond the five are unexpected",
       kAllFive,
       {{0, 10ms}, {5, 300ms, Kind::unexpected}, {7, 310ms, Kind::unexpected}},
       10ms,
       0.8,
       false},
      {"a reply with another identifier is not this echo",
       kAllFive,
       {{0, 10ms, Kind::not_this_echo, kOtherIdentifier}, {0, 30ms}},
       30ms,
       0.8,
       false},

      // The median is the upper one of the sorted times.
      {"five replies: the middle time",
       kAllFive,
       {{0, 30ms}, {1, 60ms}, {2, 150ms}, {3, 170ms}, {4, 240ms}},
       30ms,
       0.0,
       true},
      {"four replies: the upper of the middle two",
       kAllFive,
       {{0, 40ms}, {1, 80ms}, {2, 110ms}, {3, 170ms}},
       30ms,
       0.2,
       false},
      {"two replies: the larger", kAllFive, {{0, 20ms}, {1, 90ms}}, 40ms, 0.6, false},

      // The loss is the share of the requests that left.
      {"requests that failed to leave are not lost",
       {0, 2, 4},
       {{0, 10ms}, {1, 60ms, Kind::unexpected}, {2, 110ms}, {4, 210ms}},
       10ms,
       0.0,
       true},
      {"no reply", kAllFive, {}, std::nullopt, 1.0, false},
      {"nothing sent", {}, {{0, 10ms, Kind::unexpected}}, std::nullopt, 1.0, true},
  };
  for (const auto& c : cases) {
    const EchoTally tally = play(c);
    const EchoOutcome outcome = tally.outcome();
    ASSERT_EQ(outcome.rtt.has_value(), c.rtt.has_value()) << c.name;
    if (c.rtt) {
      EXPECT_EQ(outcome.rtt->count(), std::chrono::nanoseconds(*c.rtt).count()) << c.name;
    }
    EXPECT_DOUBLE_EQ(outcome.loss, c.loss) << c.name;
    EXPECT_EQ(outcome.status, c.rtt ? ProbeStatus::complete : ProbeStatus::data_plane_failed) << c.name;
    EXPECT_EQ(tally.all_answered(), c.all_answered) << c.name;
  }
}

}  // namespace
}  // namespace halvicor::probe
