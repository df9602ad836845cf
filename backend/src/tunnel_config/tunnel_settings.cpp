/*
 * Combines what the page asks for with what the configuration text says, giving optional strings
 * in which none means nothing to pass on. Precedence differs by setting: the text wins for junk
 * values, the split mode picks the source of the app lists, and excluded IPs are gathered from
 * both.
 */
#include "tunnel_config/tunnel_settings.hpp"

#include <array>

#include "base/utf8_text.hpp"

namespace halvicor::tunnel {
std::optional<AmneziaConfig> merge_junk_settings(const JunkConfig& junk, const AmneziaConfig& from_text) {
  const std::array<std::pair<std::size_t, const std::optional<std::uint32_t>*>, 4> slots{{
      {AmneziaConfig::kJc, &junk.jc},
      {AmneziaConfig::kJmin, &junk.jmin},
      {AmneziaConfig::kJmax, &junk.jmax},
      {AmneziaConfig::kJd, &junk.jd},
  }};
  AmneziaConfig merged;
  for (const auto& [slot, asked] : slots) {
    // With junk enabled, jc 4 and jmin 40 from the page and "50" for jmin in the text give "4" and
    // "50".
    if (from_text.slots[slot]) {
      merged.slots[slot] = from_text.slots[slot];
    } else if (junk.enabled && *asked) {
      merged.slots[slot] = std::to_string(**asked);
    }
  }
  if (merged.empty()) return std::nullopt;
  return merged;
}

AppLists resolve_app_lists(const SplitTunnel& split, const ExtraConfig& from_text) {
  switch (split.mode) {
    // An empty page list gives none on both sides here; the text's lists are not consulted.
    case SplitMode::Allow:
      return {join_entries(split.apps), std::nullopt};
    case SplitMode::Disallow:
      return {std::nullopt, join_entries(split.apps)};
    case SplitMode::All:
      break;
  }
  // When the text holds both lists, the allowed one is passed and the other dropped.
  if (from_text.allowed_apps) return {from_text.allowed_apps, std::nullopt};
  return {std::nullopt, from_text.disallowed_apps};
}

std::optional<std::string> collect_excluded_ips(const std::vector<std::string>& excluded_ips,
                                                const ExtraConfig& from_text) {
  std::vector<std::string_view> entries;
  auto add = [&entries](std::string_view entry) {
    if (entry.empty()) return;
    // Only the last kept entry is compared: a, a, b, a becomes a, b, a.
    if (!entries.empty() && entries.back() == entry) return;
    entries.push_back(entry);
  };
  for (const auto& entry : excluded_ips) add(trim_unicode(entry));
  if (from_text.disallowed_ips) {
    for (auto entry : split_at_commas(*from_text.disallowed_ips)) add(entry);
  }
  // The entries are trimmed and non-empty already: joining keeps them as they are.
  return join_trimmed(entries);
}

std::optional<std::string> join_entries(const std::vector<std::string>& entries) {
  return join_trimmed({entries.begin(), entries.end()});
}

// "a/32, b/128" gives "a"; without a comma or slash, substr takes the whole rest.
std::string first_address_ip(std::string_view address) {
  auto first = address.substr(0, address.find(','));
  return std::string(trim_unicode(first.substr(0, first.find('/'))));
}

}  // namespace halvicor::tunnel
