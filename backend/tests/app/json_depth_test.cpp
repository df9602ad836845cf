/*
 * Checks the JSON readers that refuse text nested deeper than 128 levels, one giving a plain value
 * and one keeping keys in written order. The library's own parser is the reference throughout:
 * within the limit both readers must give the same value, and for other faults the same exception
 * text. Small helpers build nested text of an exact depth, so the cases sit right at the limit and
 * one level past it. The same limit is checked on values that are already built, through
 * nests_too_deep.
 */
#include "app/json_depth.hpp"

#include <gtest/gtest.h>

namespace halvicor {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

std::string arrays(std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); }

// Objects and arrays taking turns: {"k":[{"k":[...]}]}.
std::string mixed(std::size_t levels) {
  std::string open;
  std::string close;
  // Each step opens on the right and closes on the left, so the brackets pair up. mixed(3) gives
  // {"k":[{"k":1}]}: three levels, as the scalar in the middle adds none.
  for (std::size_t i = 0; i < levels; ++i) {
    open += i % 2 == 0 ? "{\"k\":" : "[";
    close.insert(0, i % 2 == 0 ? "}" : "]");
  }
  return open + "1" + close;
}

// "[1,1,...,1," with `count` ones, still open.
std::string wide(std::size_t count) {
  // The text ends in a comma, so the caller has to add one more value and the closing bracket.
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
  // In the wide case the outer array is level 1 and arrays(127) inside it reaches 128, so ten
  // thousand siblings add nothing to the depth. In the sibling case the outer array plus
  // arrays(128) makes 129, and the empty array before it must neither add to the count nor end it.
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
      // Both readers must stop at the same level, so neither can let through what the other
      // refuses.
      EXPECT_THROW(parse_json_within_depth(c.text), JsonTooDeep);
      EXPECT_THROW(parse_ordered_json_within_depth(c.text), JsonTooDeep);
    } else {
      EXPECT_EQ(parse_json_within_depth(c.text), json::parse(c.text));
      EXPECT_EQ(parse_ordered_json_within_depth(c.text), ordered_json::parse(c.text));
    }
    // The library's own parser builds any depth without recursion.
    EXPECT_EQ(nests_too_deep(json::parse(c.text)), c.too_deep);
  }
}

// What reading `text` throws: its kind and message, or "none".
template <class Read>
std::string fault_of(Read read, const std::string& text) {
  // The specific kinds are caught before std::exception, which would otherwise take them all and
  // hide which one it was. The prefix keeps the kind visible in the returned text, so comparing
  // two strings compares both kind and message.
  try {
    read(text);
  } catch (const JsonTooDeep& e) {
    return std::string("too deep: ") + e.what();
  } catch (const json::parse_error& e) {
    return std::string("parse_error: ") + e.what();
  } catch (const json::out_of_range& e) {
    return std::string("out_of_range: ") + e.what();
  } catch (const std::exception& e) {
    return std::string("other: ") + e.what();
  }
  return "none";
}

TEST(JsonDepth, OtherFaultsOfTheTextAreTheParsersOwn) {
  struct Case {
    const char* name;
    std::string text;
    std::string kind;
  };
  // None of these texts is nested too deeply. The last two are valid JSON, but their numbers lie
  // beyond the largest double, about 1.8e308, which the library reports as out_of_range and not as
  // a parse error.
  const Case cases[] = {
      {"cut short", "[1,", "parse_error"},
      {"empty", "", "parse_error"},
      {"a key without its colon", R"({"a" 1})", "parse_error"},
      {"a key that is no string", R"({1: 2})", "parse_error"},
      {"text after the value", R"({"a": 1} x)", "parse_error"},
      {"a second value", "[] []", "parse_error"},
      {"a byte that is not UTF-8", "[\"\xff\"]", "parse_error"},
      {"a number beyond a double", "[1e400]", "out_of_range"},
      {"a negative number beyond a double", R"({"n": -1e99999})", "out_of_range"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto plain = fault_of([](const std::string& text) { return json::parse(text); }, c.text);
    // Makes sure that the library really fails in the way the case names. Without this, a text
    // that all three read without a fault would give "none" everywhere and pass.
    EXPECT_TRUE(plain.starts_with(c.kind + ": ")) << plain;
    EXPECT_EQ(fault_of(parse_json_within_depth, c.text), plain);
    EXPECT_EQ(fault_of(parse_ordered_json_within_depth, c.text), plain);
  }
  // The first 150 characters of arrays(200) are all opening brackets, so the text is both too deep
  // and cut short. Level 129 is reached before the text ends, so the depth is the fault that
  // counts.
  EXPECT_EQ(fault_of(parse_ordered_json_within_depth, arrays(200).substr(0, 150)),
            "too deep: nested deeper than 128 levels")
      << "too deep before it ends";
  EXPECT_STREQ(JsonTooDeep().what(), "nested deeper than 128 levels");
}

TEST(JsonDepth, TheOrderedReaderKeepsEachObjectsKeysAsWritten) {
  struct Case {
    const char* name;
    const char* text;
    const char* read;
  };
  const Case cases[] = {
      {"nested objects", R"({"z":1,"a":{"y":[{"q":null,"b":true}],"c":"s"},"m":-1.5,"e":{}})",
       R"({"z":1,"a":{"y":[{"q":null,"b":true}],"c":"s"},"m":-1.5,"e":{}})"},
      // A key written again keeps the place of its first writing and the
      // value of its last, as the library's own reader leaves it.
      {"a key written twice", R"({"a":1,"b":2,"a":3})", R"({"a":3,"b":2})"},
      {"a key written three times", R"({"k":1,"j":0,"k":[2],"k":{"x":3}})", R"({"k":{"x":3},"j":0})"},
      {"a repeated key whose first value was an object", R"({"a":{"x":1,"x":2},"a":[]})", R"({"a":[]})"},
      {"repeats inside a nested object", R"([{"a":1,"b":2,"b":3},{"a":4}])", R"([{"a":1,"b":3},{"a":4}])"},
      {"the same key in different objects", R"({"a":{"a":1},"b":{"a":2,"b":3}})", R"({"a":{"a":1},"b":{"a":2,"b":3}})"},
      {"the empty key", R"({"":1,"x":2,"":3})", R"({"":3,"x":2})"},
      {"a key written once escaped", R"({"\u0041":1,"A":2,"a":3})", R"({"A":2,"a":3})"},
      {"repeats among many keys", R"({"a":1,"b":2,"c":3,"d":4,"e":5,"f":6,"g":7,"h":8,"b":9,"i":10,"a":11})",
       R"({"a":11,"b":9,"c":3,"d":4,"e":5,"f":6,"g":7,"h":8,"i":10})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto read = parse_ordered_json_within_depth(c.text);
    // The dumped text shows the order of the keys as well as their values. The comparison after it
    // checks the expected text against the library, so a mistake in the table cannot pass.
    EXPECT_EQ(read.dump(), c.read);
    EXPECT_EQ(read, ordered_json::parse(c.text)) << "read otherwise than by the library's own reader";
  }
}

}  // namespace
}  // namespace halvicor
