/*
 * Gives read_xray_traffic JSON texts and checks the uplink and downlink it returns or the exact
 * failure text. The tests draw the line between what is tolerated and what fails: an unusable
 * counter value counts as 0 and unknown names and keys are passed over, while a wrong shape, a
 * repeated key or broken JSON fails the whole reply. Failure texts can quote the core's output, so
 * they are also checked for control characters and length.
 */
#include "proxy/xray_stats.hpp"

#include <gtest/gtest.h>

#include "base/outside_text.hpp"

namespace halvicor::proxy {
namespace {

using nlohmann::json;

// The largest value of 64 unsigned bits; one more is the first number a counter cannot hold.
constexpr std::uint64_t kMax = 18446744073709551615ULL;

json up(json value) { return {{"name", "outbound>>>proxy>>>traffic>>>uplink"}, {"value", std::move(value)}}; }
// The inner braces make an array of one entry, the outer ones an object with the single key
// "stat".
std::string reply_with(json value) { return json{{"stat", {up(std::move(value))}}}.dump(); }

TEST(XrayStatsReader, CounterValues) {
  struct Case {
    json value;
    std::uint64_t expected;
  };
  // A string counts if it is decimal digits with at most one plus before them. One past kMax gives
  // 0 and is neither clamped nor wrapped. 5.0 gives 0 although it is whole, because JSON numbers
  // with a fraction part are held as floating point.
  const Case cases[] = {
      {123, 123},
      {0, 0},
      {kMax, kMax},
      {"456", 456},
      {"+7", 7},
      {"007", 7},
      {"18446744073709551615", kMax},
      {"18446744073709551616", 0},
      {"-7", 0},
      {"", 0},
      {"+", 0},
      {"++7", 0},
      {" 7", 0},
      {"7 ", 0},
      {"12a", 0},
      {"1.5", 0},
      {-7, 0},
      {1.5, 0},
      {5.0, 0},
      {json(nullptr), 0},
      {true, 0},
      {json::array({1}), 0},
      {json{{"value", 1}}, 0},
  };
  for (const auto& c : cases) {
    auto traffic = read_xray_traffic(reply_with(c.value));
    // An unusable value must not fail the reply, so success is required for every case before its
    // number is compared.
    ASSERT_TRUE(traffic.ok()) << c.value << ": " << traffic.error();
    EXPECT_EQ(traffic.value().uplink, c.expected) << c.value;
  }
  // Past 64 bits the number is no longer an integer to the reader.
  auto huge =
      read_xray_traffic(R"({"stat":[{"name":"outbound>>>proxy>>>traffic>>>uplink","value":18446744073709551616}]})");
  // The parse itself succeeds: nlohmann holds such a number as a double, which then counts as 0
  // just as 1.5 does.
  ASSERT_TRUE(huge.ok());
  EXPECT_EQ(huge.value().uplink, 0U);
}

TEST(XrayStatsReader, EntriesAreMatchedByNameAndTheLastOneWins) {
  struct Case {
    const char* name;
    std::string output;
    std::uint64_t uplink;
    std::uint64_t downlink;
  };
  // The last entry of a name decides even when its value is unusable: 5 followed by "x" gives 0,
  // and 9 followed by an entry without a value gives 0 too. Entries are never added up, and names
  // must match in case.
  const Case cases[] = {
      {"an empty object", "{}", 0, 0},
      {"an empty list", R"({"stat":[]})", 0, 0},
      {"both counters",
       R"({"stat":[{"name":"outbound>>>proxy>>>traffic>>>downlink","value":"2048"},
                   {"name":"outbound>>>proxy>>>traffic>>>uplink","value":1024}]})",
       1024, 2048},
      {"a later entry overwrites",
       R"({"stat":[{"name":"outbound>>>proxy>>>traffic>>>uplink","value":5},
                   {"name":"outbound>>>proxy>>>traffic>>>uplink","value":"x"}]})",
       0, 0},
      {"other outbounds and inbounds do not count",
       R"({"stat":[{"name":"outbound>>>direct>>>traffic>>>uplink","value":5},
                   {"name":"inbound>>>proxy>>>traffic>>>downlink","value":6},
                   {"name":"OUTBOUND>>>PROXY>>>TRAFFIC>>>UPLINK","value":7}]})",
       0, 0},
      {"a missing value counts as 0, a missing name matches nothing",
       R"({"stat":[{"name":"outbound>>>proxy>>>traffic>>>uplink","value":9},
                   {"name":"outbound>>>proxy>>>traffic>>>uplink"},{"value":4}]})",
       0, 0},
      {"other keys are ignored", R"({"extra":[1,2],"stat":[{"name":"outbound>>>proxy>>>traffic>>>downlink","value":3,
                                    "tag":{}}]})",
       0, 3},
  };
  for (const auto& c : cases) {
    auto traffic = read_xray_traffic(c.output);
    ASSERT_TRUE(traffic.ok()) << c.name << ": " << traffic.error();
    EXPECT_EQ(traffic.value().uplink, c.uplink) << c.name;
    EXPECT_EQ(traffic.value().downlink, c.downlink) << c.name;
  }
}

TEST(XrayStatsReader, WhatIsNotAStatisticsReplyFailsWithTheReadersText) {
  struct Case {
    std::string output;
    std::string error;
  };
  // Repeated keys fail at every depth, also under keys that are otherwise ignored and inside a
  // counter's value. A "stat" that is null fails, whereas an absent one reads as no traffic. 1e400
  // is beyond the range of a double, about 1.8e308, and fails even under an ignored key.
  const Case cases[] = {
      {"[]", "invalid type: sequence, expected struct StatsReply"},
      {"5", "invalid type: integer `5`, expected struct StatsReply"},
      {R"({"stat":null})", "invalid type: null, expected a sequence"},
      {R"({"stat":{}})", "invalid type: map, expected a sequence"},
      {R"({"stat":[5]})", "invalid type: integer `5`, expected struct StatEntry"},
      {R"({"stat":[{"name":5}]})", "invalid type: integer `5`, expected a string"},
      {R"({"stat":[{"name":null}]})", "invalid type: null, expected a string"},
      {R"({"stat":[],"stat":[]})", "duplicate field `stat`"},
      {R"({"stat":[{"name":"a","value":1,"name":"b"}]})", "duplicate field `name`"},
      {R"({"stat":[{"value":1,"value":2}]})", "duplicate field `value`"},
      {R"({"stat":[{"name":"a","value":{"k":1,"k":2}}]})", "duplicate field `k`"},
      {R"({"stat":[],"other":1,"other":2})", "duplicate field `other`"},
      // A key is the core's text: quoted on one line, and cut.
      {R"({"a\nb\u001b[2J":1,"a\nb\u001b[2J":2})", "duplicate field `a\\nb\\x1b[2J`"},
      {R"({")" + std::string(300, 'k') + R"(":1,")" + std::string(300, 'k') + R"(":2})",
       "duplicate field `" + std::string(kShownOutsideTextLimit, 'k') + "…`"},
      // A number beyond what the reader can hold is malformed output too, not
      // an exception past the promised failure text.
      {"1e400", "number overflow parsing '1e400'"},
      {R"({"stat":[{"name":"a","value":1e400}]})", "number overflow parsing '1e400'"},
      {R"({"stat":[{"name":"a","value":-1e400}]})", "number overflow parsing '-1e400'"},
      {R"({"extra":1e400})", "number overflow parsing '1e400'"},
  };
  for (const auto& c : cases) {
    auto traffic = read_xray_traffic(c.output);
    ASSERT_FALSE(traffic.ok()) << c.output;
    EXPECT_EQ(traffic.error(), c.error) << c.output;
  }
  // Equal keys in different objects are no repetition.
  EXPECT_TRUE(read_xray_traffic(R"({"stat":[{"name":"a","value":1},{"name":"b","value":2}]})").ok());

  // A string that is never closed, so the parser's message would quote over 100,000 characters.
  // The byte 7F may stand unescaped in a JSON string and so gets into that quote, where it has to
  // be escaped.
  const std::string long_token = "{\"stat\":[\"\x7f" + std::string(100'000, 'x');
  // The fourth text is a complete value followed by a second one, which must fail and not be read
  // as the first alone.
  for (const std::string& not_json :
       {std::string(), std::string("not json"), std::string("{\"stat\":["), std::string("{} {}"), long_token}) {
    auto traffic = read_xray_traffic(not_json);
    ASSERT_FALSE(traffic.ok()) << not_json;
    EXPECT_TRUE(traffic.error().starts_with("parse error at line ")) << traffic.error();
    // The reader's text quotes the output where it stopped.
    EXPECT_FALSE(holds_control_characters(traffic.error())) << traffic.error();
    // The 3 extra bytes are the ellipsis that marks a cut text, in UTF-8.
    EXPECT_LE(traffic.error().size(), kShownOutsideTextLimit + 3) << traffic.error();
  }
}

}  // namespace
}  // namespace halvicor::proxy
