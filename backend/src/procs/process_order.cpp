#include "procs/process_order.hpp"

#include <algorithm>
#include <string_view>

#include "procs/unicode_lower.hpp"

namespace halvicor::procs {
namespace {

char ascii_lower_char(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return ascii_lower_char(x) == ascii_lower_char(y); });
}

bool duplicates(const ProcessEntry& kept, const ProcessEntry& next) {
  if (kept.path && next.path) return equal_ignoring_ascii_case(*kept.path, *next.path);
  return equal_ignoring_ascii_case(kept.name, next.name);
}

}  // namespace

std::vector<ProcessEntry> order_and_drop_duplicates(std::vector<ProcessEntry> entries) {
  // The entries stay where they are while their positions are sorted: a
  // listing sorts hundreds of them.
  std::vector<std::string> lower_names;
  std::vector<std::size_t> order;
  lower_names.reserve(entries.size());
  order.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    lower_names.push_back(unicode_lower(entries[i].name));
    order.push_back(i);
  }

  // std::string compares as unsigned bytes through char_traits<char>, which is
  // the UTF-8 order the names need.
  std::ranges::stable_sort(order, [&](std::size_t a, std::size_t b) {
    if (int by_name = lower_names[a].compare(lower_names[b]); by_name != 0) return by_name < 0;
    return entries[a].path.has_value() && !entries[b].path.has_value();
  });

  std::vector<ProcessEntry> kept;
  kept.reserve(entries.size());
  for (auto i : order) {
    if (!kept.empty() && duplicates(kept.back(), entries[i])) continue;
    kept.push_back(std::move(entries[i]));
  }
  return kept;
}

}  // namespace halvicor::procs
