// Argument extraction of the command table, through the generated readers.
#include <gtest/gtest.h>

#include "app/command_args.hpp"
#include "program/command_table.gen.hpp"

namespace halvicor::commands {
namespace {

using nlohmann::json;

// Turns a reader call into a comparable string. A reader that accepts its input gives
// "<accepted>", which no expected text equals, so a missing rejection shows up as an ordinary
// mismatch. Exceptions other than ArgError pass through and fail the test.
template <class F>
std::string rejection(F read) {
  try {
    read();
  } catch (const ArgError& e) {
    return e.what();
  }
  return "<accepted>";
}

// read is a callable, not a result, so the reader runs inside rejection, where its exception is
// caught. name only labels a failure.
struct RejectCase {
  const char* name;
  std::function<void()> read;
  std::string expected;
};

// Texts are compared in full, wording and quoting included, so a change to a message in the
// readers has to be repeated here.
TEST(CommandArgs, RejectionTexts) {
  // The cases go from single values to nested records. A missing top-level argument is worded
  // "missing required key", while a field missing inside a record is "missing field" and is
  // attributed to the argument that holds it.
  const RejectCase cases[] = {
      {"missing required text", [] { read_log_line_args(json::object()); },
       "invalid args `message` for command `log_line`: command log_line missing required key message"},
      {"arguments that are not an object count as missing", [] { read_log_line_args(json::array()); },
       "invalid args `message` for command `log_line`: command log_line missing required key message"},
      {"text where a boolean is expected",
       [] {
         // No conversion takes place: the string "true" is not a boolean.
         read_set_minimize_to_tray_args({{"enabled", "true"}});
       },
       "invalid args `enabled` for command `set_minimize_to_tray`: invalid type: string \"true\", expected a boolean"},
      {"null for a required boolean",
       [] {
         // null is a wrong type for a required argument, not the same as leaving it out, which has
         // a text of its own.
         read_set_minimize_to_tray_args({{"enabled", nullptr}});
       },
       "invalid args `enabled` for command `set_minimize_to_tray`: invalid type: null, expected a boolean"},
      {"number where text is expected",
       [] {
         read_log_line_args({{"message", 5}});
       },
       "invalid args `message` for command `log_line`: invalid type: integer `5`, expected a string"},
      {"negative timeout",
       [] {
         // A whole number outside the range is an invalid value; the 1.5 of the next case is an
         // invalid type, because it is not an integer at all.
         read_xray_measure_args({{"configJson", "{}"}, {"timeoutMs", -1}});
       },
       "invalid args `timeoutMs` for command `xray_measure`: invalid value: integer `-1`, expected u64"},
      {"fractional timeout",
       [] {
         read_xray_measure_args({{"configJson", "{}"}, {"timeoutMs", 1.5}});
       },
       "invalid args `timeoutMs` for command `xray_measure`: invalid type: floating point `1.5`, expected u64"},
      {"mode that names no mode",
       [] {
         read_connect_args({{"configText", ""}, {"mode", "fast"}});
       },
       "invalid args `mode` for command `connect`: unknown variant `fast`, expected one of `kernel`, `adapter`, "
       "`user`"},
      {"split mode letter case matters",
       [] {
         // The message names the argument `split`, not the field `mode` inside it where the bad
         // value sits. The accepted spellings are all lower case.
         read_connect_args({{"configText", ""}, {"split", {{"mode", "All"}}}});
       },
       "invalid args `split` for command `connect`: unknown variant `All`, expected one of `all`, `allow`, "
       "`disallow`"},
      {"junk without enabled",
       [] {
         // jc is present and valid, so the missing `enabled` alone causes the rejection.
         read_connect_args({{"configText", ""}, {"junk", {{"jc", 4}}}});
       },
       "invalid args `junk` for command `connect`: missing field `enabled`"},
      {"junk given as text",
       [] {
         read_connect_args({{"configText", ""}, {"junk", "on"}});
       },
       "invalid args `junk` for command `connect`: invalid type: string \"on\", expected struct JunkConfig"},
      {"junk value above 32 bits",
       [] {
         // 4294967296 is 2 to the power of 32, one above the largest u32, 4294967295. It must be
         // refused rather than wrapped to 0.
         read_connect_args({{"configText", ""}, {"junk", {{"enabled", true}, {"jc", 4294967296ULL}}}});
       },
       "invalid args `junk` for command `connect`: invalid value: integer `4294967296`, expected u32"},
      {"split apps null",
       [] {
         // A null list inside a record is refused, although null for the whole optional argument
         // counts as absent.
         read_connect_args({{"configText", ""}, {"split", {{"apps", nullptr}}}});
       },
       "invalid args `split` for command `connect`: invalid type: null, expected a sequence"},
      {"tray labels without quit",
       [] {
         read_set_tray_labels_args({{"labels", {{"show", "Show"}}}});
       },
       "invalid args `labels` for command `set_tray_labels`: missing field `quit`"},
      {"probe target of another shape",
       [] {
         // The braces around 7 make a one-element array, so the list itself has the right type and
         // the complaint is about its element.
         read_probe_routes_args({{"targets", {7}}, {"scanId", "s"}});
       },
       "invalid args `targets` for command `probe_routes`: invalid type: integer `7`, expected struct ProbeTarget"},
      {"probe without scan id",
       [] {
         // The target list is empty but present, which leaves scanId as the missing key.
         read_probe_routes_args({{"targets", json::array()}});
       },
       "invalid args `scanId` for command `probe_routes`: command probe_routes missing required key scanId"},
  };
  for (const auto& c : cases) {
    // Expectations do not stop the loop, so one run lists all mismatches, each with its case name.
    EXPECT_EQ(rejection(c.read), c.expected) << c.name;
  }
}

// Covers both ways a caller can leave an optional argument out: no key, and a key holding null.
// Neither may disturb the required argument next to it.
TEST(CommandArgs, OptionalArgumentsAreNoneWhenMissingOrNull) {
  for (const json& args : {json{{"configJson", "{}"}}, json{{"configJson", "{}"}, {"proxyAddress", nullptr}}}) {
    auto read = read_xray_start_args(args);
    EXPECT_EQ(read.config_json, "{}");
    EXPECT_FALSE(read.proxy_address.has_value()) << args.dump();
  }
  auto read = read_connect_args({{"configText", "x"}});
  // All four are optionals, so this tests presence: a kill switch read as false would still fail
  // here.
  EXPECT_FALSE(read.split || read.junk || read.mode || read.kill_switch);
}

// A record may come as an object, where unknown keys are skipped, or as an array, where the
// position decides the field.
TEST(CommandArgs, RecordsIgnoreUnknownKeysAndAcceptArrays) {
  // The unknown key "colour" must not matter, and split has no list of excluded addresses, so that
  // one must come out empty. In the junk array true is enabled, 4 is jc, null leaves jmin unset
  // and 70 is jmax.
  auto connect = read_connect_args({{"configText", "x"},
                                    {"split", {{"mode", "allow"}, {"apps", {"a.exe"}}, {"colour", "red"}}},
                                    {"junk", {true, 4, nullptr, 70, 3}},
                                    {"mode", "user"},
                                    {"killSwitch", true}});
  // Asserted, because the lines below dereference the optional.
  ASSERT_TRUE(connect.split);
  EXPECT_EQ(connect.split->mode, tunnel::SplitMode::Allow);
  EXPECT_EQ(connect.split->apps, std::vector<std::string>{"a.exe"});
  EXPECT_TRUE(connect.split->excluded_ips.empty());
  ASSERT_TRUE(connect.junk);
  EXPECT_TRUE(connect.junk->enabled);
  EXPECT_EQ(connect.junk->jc, 4U);
  EXPECT_FALSE(connect.junk->jmin);
  EXPECT_EQ(connect.junk->jmax, 70U);
  // The text "user" is read as Mode::Adapter.
  EXPECT_EQ(connect.mode, tunnel::Mode::Adapter);
  EXPECT_EQ(connect.kill_switch, true);

  // An array may be shorter than the record: only the first field, the mode, is given here.
  auto split_array = read_connect_args({{"configText", "x"}, {"split", {"disallow"}}});
  EXPECT_EQ(split_array.split->mode, tunnel::SplitMode::Disallow);
  // Too long is another matter: unlike an unknown key, a fourth element for a record of three is
  // refused.
  EXPECT_EQ(rejection([] {
              read_connect_args({{"configText", "x"}, {"split", {"all", {}, {}, 1}}});
            }),
            "invalid args `split` for command `connect`: invalid length 4, expected struct SplitTunnel with 3 "
            "elements");

  // One target is written as an array and one as an object, and both forms may share a list. The
  // second element is not a pair, so the outer braces build a JSON array rather than an object.
  auto probe = read_probe_routes_args(
      {{"targets", {{"k1", "text"}, {{"key", "k2"}, {"configText", "t2"}}}}, {"scanId", "scan-1"}});
  ASSERT_EQ(probe.targets.size(), 2U);
  EXPECT_EQ(probe.targets[0].key, "k1");
  EXPECT_EQ(probe.targets[1].config_text, "t2");
}

// Counts distinct names through a set and task commands row by row. Adding a command means raising
// the first number, and the second as well if it runs as a task.
TEST(CommandTable, ListsEveryCommandOnceWithItsThread) {
  std::set<std::string_view> names;
  int tasks = 0;
  for (const auto& spec : kCommandSpecs) {
    names.insert(spec.name);
    if (spec.runs == Runs::task) ++tasks;
  }
  EXPECT_EQ(names.size(), 23U);
  EXPECT_EQ(tasks, 5);
  for (auto task : {"connect", "install_sdk", "probe_routes", "list_processes", "xray_measure"}) {
    // All five names must be found as tasks, and five rows were counted above, so together the
    // checks also rule out any other task command.
    auto it = std::find_if(kCommandSpecs.begin(), kCommandSpecs.end(), [&](auto& s) { return s.name == task; });
    ASSERT_NE(it, kCommandSpecs.end()) << task;
    EXPECT_EQ(it->runs, Runs::task) << task;
  }
}

}  // namespace
}  // namespace halvicor::commands
