/*
 * Checks how settings from the page and from the configuration text are combined before a tunnel
 * is created: junk values slot by slot, app lists by split mode, excluded addresses as one joined
 * list. The helpers for joining entries and for taking the local address from the Address line are
 * checked as well. The functions work on plain values, so each test is a table of inputs and
 * results. Where nothing is left to pass on, the result is an empty optional and not an empty
 * text.
 */
#include "tunnel_config/tunnel_settings.hpp"

#include <gtest/gtest.h>

namespace halvicor::tunnel {
namespace {

using Slots = std::array<std::optional<std::string>, 4>;

// Fills the slots that junk values can reach and leaves the others unset.
AmneziaConfig text_slots(Slots first_four) {
  AmneziaConfig config;
  for (std::size_t i = 0; i < 4; ++i) config.slots[i] = first_four[i];
  return config;
}

using Value = std::optional<std::uint32_t>;

JunkConfig junk_of(bool enabled, Value jc = {}, Value jmin = {}, Value jmax = {}, Value jd = {}) {
  return {enabled, jc, jmin, jmax, jd};
}

struct JunkCase {
  const char* name;
  JunkConfig junk;
  Slots from_text;
  // No value means that the merge gives no configuration at all, which differs from one whose
  // slots are unset.
  std::optional<Slots> expected;
};

// A slot set by the text wins, even when it is empty. The page fills unset slots, and only while
// enabled: with jc 9 but disabled, the text's "5" is the whole result, and with neither source
// there is none.
TEST(MergeJunkSettings, TextWinsThenEnabledValues) {
  const JunkCase cases[] = {
      {"disabled, nothing in the text", junk_of(false, 4, 40, 70, 3), {}, std::nullopt},
      {"enabled without values", junk_of(true), {}, std::nullopt},
      {"disabled, text sets only jc", junk_of(false, 9, 40, 70, 3), {"5"}, Slots{"5"}},
      {"enabled values in decimal", junk_of(true, 4, 40, 70), {}, Slots{"4", "40", "70", std::nullopt}},
      {"an empty text slot wins over the page's value", junk_of(true, 4, 40), {""}, Slots{"", "40"}},
      {"text and page mix slot by slot",
       junk_of(true, 4, 40, 70, 4294967295U),
       {std::nullopt, "x"},
       Slots{"4", "x", "70", "4294967295"}},
  };
  for (const auto& c : cases) {
    auto merged = merge_junk_settings(c.junk, text_slots(c.from_text));
    // ASSERT, because the loop below reads both optionals.
    ASSERT_EQ(merged.has_value(), c.expected.has_value()) << c.name;
    if (!merged) continue;
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(merged->slots[i], (*c.expected)[i]) << c.name << " slot " << i;
    // The merge must not touch slots beyond the four junk ones.
    for (std::size_t i = 4; i < AmneziaConfig::kSlotCount; ++i) EXPECT_FALSE(merged->slots[i]) << c.name;
  }
}

struct AppListCase {
  const char* name;
  SplitTunnel split;
  ExtraConfig from_text;
  std::optional<std::string> allowed;
  std::optional<std::string> disallowed;
};

// Allow and Disallow use the page's apps alone, even if that leaves no list. All ignores the page
// and uses the text, where an allowed list suppresses the disallowed one, so at most one list is
// set.
TEST(ResolveAppLists, ModeDecidesWhoseListGoes) {
  const ExtraConfig text_both{"t1.exe", "t2.exe", std::nullopt};
  const AppListCase cases[] = {
      {"allow takes the page's apps",
       {SplitMode::Allow, {" a.exe ", "", "b.exe"}, {}},
       text_both,
       "a.exe,b.exe",
       std::nullopt},
      {"allow with no apps ignores the text", {SplitMode::Allow, {}, {}}, text_both, std::nullopt, std::nullopt},
      {"disallow takes the page's apps",
       {SplitMode::Disallow, {"a.exe", "a.exe"}, {}},
       text_both,
       std::nullopt,
       "a.exe,a.exe"},
      {"all: the text's allowed list alone", {SplitMode::All, {"page.exe"}, {}}, text_both, "t1.exe", std::nullopt},
      {"all: the text's disallowed list",
       {SplitMode::All, {}, {}},
       {std::nullopt, "t2.exe", std::nullopt},
       std::nullopt,
       "t2.exe"},
      {"all: nothing in the text",
       {SplitMode::All, {}, {}},
       {std::nullopt, std::nullopt, std::nullopt},
       std::nullopt,
       std::nullopt},
  };
  for (const auto& c : cases) {
    auto lists = resolve_app_lists(c.split, c.from_text);
    EXPECT_EQ(lists.allowed, c.allowed) << c.name;
    EXPECT_EQ(lists.disallowed, c.disallowed) << c.name;
  }
}

// The page's entries come first, then the text's. A, A and B, A give A, A, B, A; blanks are
// dropped and only neighbours are merged, so A,B,A remains with its second A.
TEST(CollectExcludedIps, DropsOnlyAdjacentRepeats) {
  struct Case {
    std::vector<std::string> page;
    std::optional<std::string> from_text;
    std::optional<std::string> expected;
  };
  // Repeats are found after trimming and across the seam: page A with text A,B gives A,B.
  const Case cases[] = {
      {{"A", "A", " "}, "B,A", "A,B,A"},
      {{" 10.0.0.0/8 ", "", "10.0.0.0/8"}, std::nullopt, "10.0.0.0/8"},
      {{"A"}, "A,B", "A,B"},
      {{}, "B,B,C", "B,C"},
      {{" ", ""}, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(collect_excluded_ips(c.page, {std::nullopt, std::nullopt, c.from_text}), c.expected);
  }
}

TEST(JoinEntries, TrimsAndKeepsRepeats) {
  // Unlike the excluded addresses, joined entries keep even repeated ones.
  EXPECT_EQ(join_entries({" a ", "", "b", "a"}), "a,b,a");
  EXPECT_EQ(join_entries({" ", "\t"}), std::nullopt);
  EXPECT_EQ(join_entries({}), std::nullopt);
}

TEST(FirstAddressIp, FirstEntryWithoutPrefix) {
  const std::pair<const char*, const char*> cases[] = {
      {" 10.8.0.2/32, fd00::2/128", "10.8.0.2"},
      {"10.8.0.2", "10.8.0.2"},
      {"fd00::2/128,10.8.0.2/32", "fd00::2"},
      {"10.8.0.2 /24", "10.8.0.2"},
      {"", ""},
  };
  for (const auto& [address, expected] : cases) EXPECT_EQ(first_address_ip(address), expected) << address;
}

}  // namespace
}  // namespace halvicor::tunnel
