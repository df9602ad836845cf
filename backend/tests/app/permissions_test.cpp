/*
 * Checks who may call a facility and with which address. Patterns with stars are matched against
 * the address, and refuse_facility_call holds a call against the table's windows, grants and
 * scopes as well as the expected origin. It returns nothing for an allowed call and the reason as
 * text otherwise.
 */
#include "app/permissions.hpp"

#include <gtest/gtest.h>

#include "base/outside_text.hpp"

namespace halvicor {
namespace {

TEST(ScopePattern, StarMatchesAnyRun) {
  struct Case {
    const char* pattern;
    const char* text;
    bool matches;
  };
  // A pattern has to cover the text from its first character and in the same letter case, and a
  // star may stand for nothing. The pieces must come in order: in "a--c--b" no "c" follows the
  // "b", so a*b*c fails.
  const Case cases[] = {
      {"https://*", "https://m1.example/api", true},
      {"https://*", "https://", true},
      {"https://*", "http://m1.example/", false},
      {"https://*", "HTTPS://m1.example/", false},
      {"https://*", " https://m1.example/", false},
      {"mailto:*", "mailto:support@example.com", true},
      {"tel:*", "javascript:alert(1)//tel:", false},
      {"a*b*c", "a--b--c", true},
      {"a*b*c", "a--c--b", false},
      {"*", "", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(matches_scope_pattern(c.pattern, c.text), c.matches) << c.pattern << " ~ " << c.text;
  }
}

TEST(FacilityPermissions, RefusesWrongOriginWindowOperationAndScope) {
  PermissionTable table;
  table.windows = {"main"};
  table.grants = {{"window", {"minimize"}}, {"http", {"fetch"}}};
  table.scopes = {{"http", {"https://*"}}};
  const std::string_view trusted = "app://localhost";

  struct Case {
    FacilityCall call;
    bool allowed;
  };
  // Each refused row departs from an allowed one in a single respect: the origin, the window, the
  // operation, the facility or the address. The "window" facility has no scope in the table, so
  // its calls pass without an address.
  const Case cases[] = {
      {{"main", trusted, "window", "minimize", std::nullopt}, true},
      {{"main", "https://evil.example", "window", "minimize", std::nullopt}, false},
      {{"other", trusted, "window", "minimize", std::nullopt}, false},
      {{"main", trusted, "window", "set_size", std::nullopt}, false},
      {{"main", trusted, "process", "exit", std::nullopt}, false},
      {{"main", trusted, "http", "fetch", std::string_view("https://api.example/x")}, true},
      {{"main", trusted, "http", "fetch", std::string_view("http://api.example/x")}, false},
  };
  for (const auto& c : cases) {
    auto refusal = refuse_facility_call(table, trusted, c.call);
    EXPECT_EQ(!refusal.has_value(), c.allowed)
        << c.call.facility << "|" << c.call.operation << " from " << c.call.origin << (refusal ? ": " + *refusal : "");
  }
}

TEST(FacilityPermissions, AnAddressOutsideTheScopeIsQuotedOnOneShortLine) {
  PermissionTable table;
  table.windows = {"main"};
  table.grants = {{"http", {"fetch"}}};
  table.scopes = {{"http", {"https://*"}}};
  // The line break and the escape byte must not reach the message raw, and the 300 letters push
  // the address past the length shown.
  const std::string url = "http://api.example/\n\x1b[2J" + std::string(300, 'x');
  auto refusal = refuse_facility_call(table, "app://localhost", {"main", "app://localhost", "http", "fetch", url});
  ASSERT_TRUE(refusal.has_value());
  // The limit counts the escaped text. The address up to its slash is 19 characters, \n adds 2,
  // \x1b adds 4 and [2J adds 3, which makes 28 and leaves the rest of the limit to the x's.
  EXPECT_EQ(*refusal, "http|fetch: http://api.example/\\n\\x1b[2J" + std::string(kShownOutsideTextLimit - 28, 'x') +
                          "… is outside the allowed scope");
}

}  // namespace
}  // namespace halvicor
