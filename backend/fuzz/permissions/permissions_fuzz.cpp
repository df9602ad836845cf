// The permission check's address scopes against a reference matcher: a table
// of which prefixes of the address the pattern read so far can match.
#include <vector>

#include "app/permissions.hpp"
#include "fuzz_input.hpp"

namespace {

using halvicor::fuzz::as_text;
using halvicor::fuzz::fail;

bool reference_match(std::string_view pattern, std::string_view text) {
  // matched[j]: the pattern read so far matches the first j characters.
  std::vector<bool> matched(text.size() + 1, false);
  matched[0] = true;
  for (char p : pattern) {
    std::vector<bool> next(text.size() + 1, false);
    bool earlier = false;
    for (std::size_t j = 0; j <= text.size(); ++j) {
      earlier = earlier || matched[j];
      next[j] = p == '*' ? earlier : j > 0 && matched[j - 1] && text[j - 1] == p;
    }
    matched = std::move(next);
  }
  return matched[text.size()];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  halvicor::fuzz::FuzzInput input(data, size);
  std::vector<std::string> patterns;
  for (auto count = input.byte() % 4; count > 0; --count) patterns.emplace_back(as_text(input.sized_bytes()));
  const std::string url(as_text(input.rest()));

  bool inside = false;
  for (const auto& pattern : patterns) {
    bool matches = halvicor::matches_scope_pattern(pattern, url);
    if (matches != reference_match(pattern, url)) fail("the scope match differs from the reference");
    inside = inside || matches;
  }

  halvicor::PermissionTable table{{"main"}, {{"http", {"fetch"}}}, {{"http", patterns}}};
  constexpr std::string_view kOrigin = "app://localhost";
  auto refusal = halvicor::refuse_facility_call(table, kOrigin, {"main", kOrigin, "http", "fetch", url});
  if (refusal.has_value() == inside) fail("a call is refused or let through against its scope");
  return 0;
}
