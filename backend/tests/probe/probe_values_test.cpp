// The small pure pieces of the prober: texts in, values out.
#include <gtest/gtest.h>

#include <cstdlib>

#include "probe/decode_key.hpp"
#include "probe/echo_target.hpp"
#include "probe/endpoint_addresses.hpp"
#include "probe/junk_plan.hpp"
#include "probe/probe_result.hpp"
#include "probe/run_probe_task.hpp"

namespace halvicor::probe {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

TEST(ProbeValues, RoutesAllTraffic) {
  struct Case {
    const char* allowed_ips;
    bool expected;
  } cases[] = {
      {"0.0.0.0/0", true},
      {"10.0.0.0/8, ::/0", true},
      {" \t0.0.0.0/0\u00a0", true},  // Unicode white space around an entry
      {"10.0.0.0/8", false},
      {"0.0.0.0/1, 128.0.0.0/1", false},
      {"::0/0", false},
      {"0.0.0.0/00", false},
      {"0.0.0.0/0;", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(routes_all_traffic(c.allowed_ips), c.expected) << c.allowed_ips;
}

TEST(ProbeValues, ResultJson) {
  // Fractions must survive the conversion: 3 microseconds are 0.003 ms, and 1 nanosecond is
  // 0.000001 ms.
  EXPECT_DOUBLE_EQ(duration_ms(milliseconds(42) + microseconds(3)), 42.003);
  EXPECT_DOUBLE_EQ(duration_ms(std::chrono::seconds(2) + std::chrono::nanoseconds(1)), 2000.000001);

  // Values that are not there yet are written as null instead of being left out. Comparing the
  // dumped text also pins the order of the fields.
  ProbeResult pending{"s1", "12:34", 12.5, std::nullopt, 12.5, std::nullopt, ProbeStatus::data_plane_pending};
  EXPECT_EQ(to_json(pending).dump(),
            R"({"scanId":"s1","key":"12:34","handshakeMs":12.5,"dataMs":null,"rttMs":12.5,"loss":null,)"
            R"("status":"DATA_PLANE_PENDING"})");
  const std::pair<ProbeStatus, const char*> names[] = {{ProbeStatus::complete, "COMPLETE"},
                                                       {ProbeStatus::data_plane_failed, "DATA_PLANE_FAILED"},
                                                       {ProbeStatus::handshake_timeout, "HANDSHAKE_TIMEOUT"},
                                                       {ProbeStatus::setup_failed, "SETUP_FAILED"}};
  for (auto [status, name] : names) EXPECT_EQ(to_string(status), name);
}

TEST(ProbeValues, DecodeKey) {
  const std::string good = "YNXJqkTQeuMh7WaiW5ZFE2gOIl0EsVW3vPbuI1ExUE8=";
  // Two errors are told apart: text that is not strict base64, and valid base64 of the wrong
  // length. "AAAA" decodes to 3 bytes and the empty text to 0, so both fail on length. In the
  // stray bits row, the last character before the padding has two unused bits that must be zero: 8
  // stands for 60, binary 111100, while 9 stands for 61, binary 111101.
  struct Case {
    std::string text;
    std::string expected;  // empty: decodes
  } cases[] = {
      {good, ""},
      {" \t" + good + "\r\n", ""},
      {"\u00a0" + good, ""},
      {good.substr(0, 43), "invalid key encoding"},                              // padding missing
      {"YNXJqkTQeuMh7WaiW5ZFE2gOIl0EsVW3vPbuI1ExUE9=", "invalid key encoding"},  // stray bits
      {"YNXJqkTQ-uMh7WaiW5ZFE2gOIl0EsVW3vPbuI1ExUE8=", "invalid key encoding"},
      {"not a key", "invalid key encoding"},
      {"AAAA", "key was not 32 bytes"},
      {"", "key was not 32 bytes"},
      {std::string(44, 'A'), "key was not 32 bytes"},  // 33 bytes
  };
  for (const auto& c : cases) {
    auto key = decode_key(c.text);
    EXPECT_EQ(key.ok() ? std::string() : key.error(), c.expected) << c.text;
  }
}

// An absent value leaves its slot unset, which is a different input from an empty string.
tunnel::AmneziaConfig junk_slots(std::optional<std::string> jc, std::optional<std::string> jmin,
                                 std::optional<std::string> jmax, std::optional<std::string> jd) {
  tunnel::AmneziaConfig a;
  a.slots[tunnel::AmneziaConfig::kJc] = std::move(jc);
  a.slots[tunnel::AmneziaConfig::kJmin] = std::move(jmin);
  a.slots[tunnel::AmneziaConfig::kJmax] = std::move(jmax);
  a.slots[tunnel::AmneziaConfig::kJd] = std::move(jd);
  return a;
}

TEST(ProbeValues, JunkPlanNumbers) {
  using S = std::optional<std::string>;
  const S none;
  // A number that is absent or unreadable falls back: count and delay to 0, minimum to 40, maximum
  // to the larger of the minimum and 40. A leading plus is read, but spaces, a minus and exponents
  // are not. 4294967296 is one more than 32 bits hold, so it is refused as a count yet accepted as
  // a delay, which has 64 bits.
  struct Case {
    tunnel::AmneziaConfig slots;
    std::uint32_t count, min, max;
    std::uint64_t delay;
  } cases[] = {
      {junk_slots(none, none, none, none), 0, 40, 40, 0},
      {junk_slots("3", "1", "3", "0"), 3, 1, 3, 0},
      {junk_slots("+4", "+50", none, "+10"), 4, 50, 50, 10},
      {junk_slots("4", "10", none, none), 4, 10, 40, 0},  // default maximum: the larger of minimum and 40
      {junk_slots("", " 5", "-1", "x"), 0, 40, 40, 0},
      {junk_slots("+", "5 ", "1e3", "4294967296"), 0, 40, 40, 4294967296},
      {junk_slots("4294967296", "4294967295", none, "18446744073709551616"), 0, 4294967295u, 4294967295u, 0},
  };
  for (const auto& c : cases) {
    auto plan = read_junk_plan(c.slots);
    EXPECT_EQ(plan.count, c.count);
    EXPECT_EQ(plan.min_size, c.min);
    EXPECT_EQ(plan.max_size, c.max);
    EXPECT_EQ(plan.delay_ms, c.delay);
  }
}

TEST(ProbeValues, JunkSizesStayInRangeAndBounded) {
  struct Case {
    const char* name;
    JunkPlan plan;
    // Passed in instead of drawn, so each row has one exact result. In the second row the range 1
    // to 3 holds three sizes, and 1 + 5 % 3 = 3. For the whole 32-bit range the number of sizes is
    // 2^32, which would wrap to zero in 32 bits and break the remainder.
    std::uint32_t random;
    std::size_t expected;
  } cases[] = {
      {"minimum", {3, 1, 3, 0}, 0, 1},
      {"wraps inside the range", {3, 1, 3, 0}, 5, 3},
      {"zero becomes one", {1, 0, 0, 0}, 123, 1},
      {"maximum below minimum", {1, 100, 50, 0}, 999, 100},
      {"the whole 32-bit range does not divide by zero", {1, 0, 4294967295u, 0}, 77, 77},
      {"capped at the largest UDP payload", {1, 0, 4294967295u, 0}, 4000000000u, kMaxJunkSize},
      {"a huge minimum is capped too", {1, 4294967295u, 4294967295u, 0}, 0, kMaxJunkSize},
  };
  for (const auto& c : cases) EXPECT_EQ(junk_packet_size(c.plan, c.random), c.expected) << c.name;
}

TEST(ProbeValues, EndpointTexts) {
  // The port follows the last colon, so "2001:db8::1:443" works without brackets, while
  // "[2001:db8::1]" would leave "1]" as its port and is refused. Brackets are stripped from the
  // host, and a port must fit 16 bits.
  struct Case {
    const char* text;
    std::optional<std::pair<std::string, std::uint16_t>> expected;
  } cases[] = {
      {"vpn.example.net:51820", std::pair{"vpn.example.net", 51820}},
      {"192.0.2.1:1", std::pair{"192.0.2.1", 1}},
      {"[2001:db8::1]:443", std::pair{"2001:db8::1", 443}},
      {"2001:db8::1:443", std::pair{"2001:db8::1", 443}},
      {"host:+80", std::pair{"host", 80}},
      {"host", std::nullopt},
      {"host:", std::nullopt},
      {"host:65536", std::nullopt},
      {"host:80 ", std::nullopt},
      {"[2001:db8::1]", std::nullopt},
  };
  for (const auto& c : cases) {
    auto split = split_endpoint(c.text);
    // Has to stop the test on a mismatch, because the lines below read both optionals.
    ASSERT_EQ(split.has_value(), c.expected.has_value()) << c.text;
    if (split) {
      EXPECT_EQ(split->host, c.expected->first) << c.text;
      EXPECT_EQ(split->port, c.expected->second) << c.text;
    }
  }
}

TEST(ProbeValues, AddressOrderPutsIpv4FirstAndDropsNeighbourRepeats) {
  auto ep = [](const char* a) { return asio::ip::udp::endpoint(asio::ip::make_address(a), 7); };
  auto ordered =
      order_addresses({ep("::1"), ep("10.0.0.1"), ep("10.0.0.1"), ep("2001:db8::2"), ep("10.0.0.2"), ep("10.0.0.1")});
  std::vector<std::string> texts;
  for (const auto& e : ordered) texts.push_back(address_text(e));
  EXPECT_EQ(texts, (std::vector<std::string>{"10.0.0.1:7", "10.0.0.2:7", "10.0.0.1:7", "[::1]:7", "[2001:db8::2]:7"}));
}

TEST(ProbeValues, EchoTargetDefaultsToThePublicResolver) {
  // The variable may already be set in the environment of the test run. It is read again on each
  // call, so the later changes take effect at once.
  unsetenv("HALVICOR_ECHO_TARGET");
  EXPECT_EQ(echo_target().to_string(), "1.1.1.1");
  setenv("HALVICOR_ECHO_TARGET", "10.77.0.1", 1);
  EXPECT_EQ(echo_target().to_string(), "10.77.0.1");
  // An IPv6 target is not used: the default comes back instead.
  setenv("HALVICOR_ECHO_TARGET", "fd00::1", 1);
  EXPECT_EQ(echo_target().to_string(), "1.1.1.1");
  unsetenv("HALVICOR_ECHO_TARGET");
}

}  // namespace
}  // namespace halvicor::probe
