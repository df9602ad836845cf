// The argument records of connect and probe_routes, read from JSON.
#include "tunnel_config/tunnel_args.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "base/outside_text.hpp"

namespace halvicor::tunnel {
namespace {

using nlohmann::json;

// The read is wrapped in a function so that it throws inside the loop's try block and not while
// the table is built.
struct RejectCase {
  std::function<void()> read;
  std::string expected;
};

// Compares whole texts, since they reach the page as they are. In the long case the shown text is
// cut after escaping: "kernel" and the two characters of the escaped line break use 8 of
// kShownOutsideTextLimit, so that limit less 8 of the 300 x's remain before the ellipsis.
TEST(TunnelArgs, RejectionTexts) {
  const RejectCase cases[] = {
      {[] { read_json<JunkConfig>(json::object()); }, "missing field `enabled`"},
      {[] {
         read_json<JunkConfig>({{"enabled", 1}});
       },
       "invalid type: integer `1`, expected a boolean"},
      {[] {
         // A negative number is an integer of the wrong value, whereas 1.5 and "4" below are of
         // the wrong type. Neither is rounded or converted.
         read_json<JunkConfig>({{"enabled", true}, {"jc", -1}});
       },
       "invalid value: integer `-1`, expected u32"},
      {[] {
         read_json<JunkConfig>({{"enabled", true}, {"jmin", 1.5}});
       },
       "invalid type: floating point `1.5`, expected u32"},
      {[] {
         read_json<JunkConfig>({{"enabled", true}, {"jd", "4"}});
       },
       "invalid type: string \"4\", expected u32"},
      {[] { read_json<JunkConfig>(5); }, "invalid type: integer `5`, expected struct JunkConfig"},
      {[] {
         // An array must hold all five elements, even though the object form may leave out
         // everything but enabled.
         read_json<JunkConfig>(json::array({true, 1, 2, 3}));
       },
       "invalid length 4, expected struct JunkConfig with 5 elements"},
      {[] {
         read_json<JunkConfig>(json::array({true, 1, 2, 3, 4, 5}));
       },
       "invalid length 6, expected struct JunkConfig with 5 elements"},
      {[] { read_json<SplitTunnel>("all"); }, "invalid type: string \"all\", expected struct SplitTunnel"},
      {[] {
         // A missing mode takes its default, but a null is refused. The same holds for the lists.
         read_json<SplitTunnel>({{"mode", nullptr}});
       },
       "invalid type: null, expected a string"},
      {[] {
         read_json<SplitTunnel>({{"excludedIps", nullptr}});
       },
       "invalid type: null, expected a sequence"},
      {[] {
         read_json<SplitTunnel>({{"apps", {1}}});
       },
       "invalid type: integer `1`, expected a string"},
      {[] {
         // SplitTunnel arrays may be shorter than three elements but not longer.
         read_json<SplitTunnel>(json::array({"all", json::array(), json::array(), 1}));
       },
       "invalid length 4, expected struct SplitTunnel with 3 elements"},
      {[] { read_json<SplitMode>("All"); }, "unknown variant `All`, expected one of `all`, `allow`, `disallow`"},
      {[] { read_json<SplitMode>("user"); }, "unknown variant `user`, expected one of `all`, `allow`, `disallow`"},
      {[] { read_json<Mode>("Kernel"); }, "unknown variant `Kernel`, expected one of `kernel`, `adapter`, `user`"},
      {[] { read_json<Mode>(""); }, "unknown variant ``, expected one of `kernel`, `adapter`, `user`"},
      {[] { read_json<Mode>("kernel\n" + std::string(300, 'x')); },
       "unknown variant `kernel\\n" + std::string(kShownOutsideTextLimit - 8, 'x') +
           "…`, expected one of `kernel`, `adapter`, `user`"},
  };
  for (const auto& c : cases) {
    // Stays in place when nothing is thrown, so a value accepted by mistake shows up as a readable
    // difference.
    std::string got = "<accepted>";
    try {
      // Only JsonReadError is caught; an exception of another type fails the test.
      c.read();
    } catch (const JsonReadError& e) {
      got = e.what();
    }
    EXPECT_EQ(got, c.expected);
  }
}

TEST(TunnelArgs, JunkObjectAndArrayFormsAgree) {
  // The array lists enabled, jc, jmin, jmax and jd in that order. A null and a missing key both
  // mean no value, an unknown key is ignored, and 4294967295 is the largest number that fits.
  for (const json& value : {json{{"enabled", true}, {"jc", 4}, {"jmin", nullptr}, {"jmax", 4294967295U}, {"x", 1}},
                            json::array({true, 4, nullptr, 4294967295U, nullptr})}) {
    auto junk = read_json<JunkConfig>(value);
    EXPECT_TRUE(junk.enabled) << value;
    EXPECT_EQ(junk.jc, 4U) << value;
    EXPECT_FALSE(junk.jmin) << value;
    EXPECT_EQ(junk.jmax, 4294967295U) << value;
    EXPECT_FALSE(junk.jd) << value;
  }
}

TEST(TunnelArgs, SplitDefaultsForMissingKeysAndTrailingElements) {
  // An empty object, an object with only unknown keys and an empty array all give split All with
  // empty lists.
  for (const json& value : {json::object(), json{{"other", 1}}, json::array()}) {
    auto split = read_json<SplitTunnel>(value);
    EXPECT_EQ(split.mode, SplitMode::All) << value;
    EXPECT_TRUE(split.apps.empty() && split.excluded_ips.empty()) << value;
  }
  // Stops after two elements; the excluded addresses then take their default.
  auto from_array = read_json<SplitTunnel>(json::array({"disallow", {"a.exe"}}));
  EXPECT_EQ(from_array.mode, SplitMode::Disallow);
  EXPECT_EQ(from_array.apps, std::vector<std::string>{"a.exe"});
  // The page writes excludedIps, which is read into excluded_ips.
  auto from_object = read_json<SplitTunnel>({{"mode", "allow"}, {"excludedIps", {"10.0.0.0/8"}}});
  EXPECT_EQ(from_object.mode, SplitMode::Allow);
  EXPECT_EQ(from_object.excluded_ips, std::vector<std::string>{"10.0.0.0/8"});
}

// Reading and printing are not inverse: "user" is read as Adapter and printed as "Adapter", and
// the printed names are themselves refused as input because of their capital letter.
TEST(TunnelArgs, ModeTextsAndPrintedNames) {
  EXPECT_EQ(read_json<Mode>("kernel"), Mode::Kernel);
  EXPECT_EQ(read_json<Mode>("adapter"), Mode::Adapter);
  EXPECT_EQ(read_json<Mode>("user"), Mode::Adapter);
  EXPECT_EQ(to_string(Mode::Kernel), "Kernel");
  EXPECT_EQ(to_string(Mode::Adapter), "Adapter");
  EXPECT_EQ(to_string(SplitMode::All), "All");
  EXPECT_EQ(to_string(SplitMode::Allow), "Allow");
  EXPECT_EQ(to_string(SplitMode::Disallow), "Disallow");
}

}  // namespace
}  // namespace halvicor::tunnel
