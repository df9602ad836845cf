#include "app/json_depth.hpp"

#include <gtest/gtest.h>

namespace halvicor {
namespace {

using nlohmann::json;

std::string arrays(std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); }

// Objects and arrays taking turns: {"k":[{"k":[...]}]}.
std::string mixed(std::size_t levels) {
  std::string open;
  std::string close;
  for (std::size_t i = 0; i < levels; ++i) {
    open += i % 2 == 0 ? "{\"k\":" : "[";
    close.insert(0, i % 2 == 0 ? "}" : "]");
  }
  return open + "1" + close;
}

// "[1,1,...,1," with `count` ones, still open.
std::string wide(std::size_t count) {
  std::string text = "[";
  for (std::size_t i = 0; i < count; ++i) text += "1,";
  return text;
}

TEST(JsonDepth, TheLimitIsTheSameForTextAndForBuiltValues) {
  struct Case {
    const char* name;
    std::string text;
    bool too_deep;
  };
  const Case cases[] = {
      {"a scalar", "5", false},
      {"an empty array", "[]", false},
      {"arrays at the limit", arrays(128), false},
      {"arrays one past it", arrays(129), true},
      {"mixed at the limit", mixed(128), false},
      {"mixed one past it", mixed(129), true},
      {"wide, and deep at the limit", wide(10'000) + arrays(127) + "]", false},
      {"deep after a shallow sibling", "[[]," + arrays(128) + "]", true},
      {"far too deep", arrays(100'000), true},
      {"brackets inside a string do not nest", "\"" + arrays(1'000) + "\"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.too_deep) {
      EXPECT_THROW(parse_json_within_depth(c.text), JsonTooDeep);
    } else {
      EXPECT_EQ(parse_json_within_depth(c.text), json::parse(c.text));
    }
    // The library's own parser builds any depth without recursion.
    EXPECT_EQ(nests_too_deep(json::parse(c.text)), c.too_deep);
  }
}

TEST(JsonDepth, OtherFaultsOfTheTextAreTheParsersOwn) {
  EXPECT_THROW(parse_json_within_depth("[1,"), json::parse_error);
  EXPECT_THROW(parse_json_within_depth(arrays(200).substr(0, 150)), JsonTooDeep) << "too deep before it ends";
  EXPECT_THROW(parse_json_within_depth("[1e400]"), json::out_of_range);
  EXPECT_STREQ(JsonTooDeep().what(), "nested deeper than 128 levels");
}

}  // namespace
}  // namespace halvicor
