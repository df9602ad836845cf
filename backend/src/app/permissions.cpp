/*
 * Decides whether a page's call to a facility may run. refuse_facility_call checks origin, window,
 * grant and then address scope, and the first failed check supplies the refusal text; nullopt lets
 * the call run. scoped_url takes the address out of a call's arguments, and matches_scope_pattern
 * compares an address with one pattern of the scope.
 */
#include "app/permissions.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "base/outside_text.hpp"

namespace halvicor {

std::optional<std::string> scoped_url(std::string_view facility, const nlohmann::json& args) {
  if (facility != "http" && facility != "opener") return std::nullopt;
  auto it = args.find("url");
  if (it == args.end()) return std::nullopt;
  // A non-text address can match no pattern: the empty text is refused by every scope.
  return it->is_string() ? it->get<std::string>() : std::string();
}

bool matches_scope_pattern(std::string_view pattern, std::string_view text) {
  // Iterative wildcard match with one backtracking point per star.
  std::size_t p = 0;
  std::size_t t = 0;
  std::size_t star = std::string_view::npos;
  std::size_t resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      // The star first takes nothing; resume marks where the text after it is being tried.
      resume = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      // Lets the latest star take one more character and tries again. Pattern a*bc on abbc: b
      // matches at 1, c fails at 2, so resume becomes 2 and bc matches from there.
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Any pattern left over here still needs text that has run out.
  return p == pattern.size();
}

std::optional<std::string> refuse_facility_call(const PermissionTable& table, std::string_view trusted_origin,
                                                const FacilityCall& call) {
  if (call.origin != trusted_origin) {
    return fmt::format("{}|{} not allowed from origin {}", call.facility, call.operation, call.origin);
  }
  if (std::find(table.windows.begin(), table.windows.end(), call.window) == table.windows.end()) {
    return fmt::format("{}|{} not allowed on window {}", call.facility, call.operation, call.window);
  }
  auto grant = table.grants.find(std::string(call.facility));
  if (grant == table.grants.end() || !grant->second.contains(std::string(call.operation))) {
    return fmt::format("{}|{} not allowed by the permission table", call.facility, call.operation);
  }
  auto scope = table.scopes.find(std::string(call.facility));
  // Applies when the facility has a scope entry and the call carries an address; an entry with no
  // patterns refuses every address.
  if (scope != table.scopes.end() && call.url) {
    const auto& patterns = scope->second;
    bool inside = std::any_of(patterns.begin(), patterns.end(),
                              [&](const std::string& pattern) { return matches_scope_pattern(pattern, *call.url); });
    if (!inside) {
      return fmt::format("{}|{}: {} is outside the allowed scope", call.facility, call.operation,
                         shown_outside_text(*call.url));
    }
  }
  return std::nullopt;
}

}  // namespace halvicor
