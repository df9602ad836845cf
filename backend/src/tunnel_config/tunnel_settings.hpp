#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tunnel_config/tunnel_args.hpp"
#include "tunnel_config/wg_config.hpp"

namespace halvicor::tunnel {

// Junk values for the SDK: a slot written in the text wins (even empty, even
// with junk disabled); otherwise the page's value when junk is enabled. None
// when all four slots stay empty.
std::optional<AmneziaConfig> merge_junk_settings(const JunkConfig& junk, const AmneziaConfig& from_text);

struct AppLists {
  std::optional<std::string> allowed;
  std::optional<std::string> disallowed;
};

// Allow/Disallow take the page's list alone; All lets the text decide, passing at most one list.
AppLists resolve_app_lists(const SplitTunnel& split, const ExtraConfig& from_text);

// The page's entries, then the text's; only adjacent repeats are dropped.
std::optional<std::string> collect_excluded_ips(const std::vector<std::string>& excluded_ips,
                                                const ExtraConfig& from_text);

// Entries trimmed, empty ones dropped, joined with ","; none when nothing remains.
std::optional<std::string> join_entries(const std::vector<std::string>& entries);

// The first entry of an Address value without its prefix length.
std::string first_address_ip(std::string_view address);

}  // namespace halvicor::tunnel
