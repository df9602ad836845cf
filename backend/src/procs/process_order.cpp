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

struct Keyed {
  std::string lower_name;
  ProcessEntry entry;
};

}  // namespace

std::vector<ProcessEntry> order_and_drop_duplicates(std::vector<ProcessEntry> entries) {
  std::vector<Keyed> keyed;
  keyed.reserve(entries.size());
  for (auto& entry : entries) keyed.push_back({unicode_lower(entry.name), std::move(entry)});

  // std::string compares as unsigned bytes through char_traits<char>, which is
  // the UTF-8 order the names need.
  std::ranges::stable_sort(keyed, [](const Keyed& a, const Keyed& b) {
    if (int order = a.lower_name.compare(b.lower_name); order != 0) return order < 0;
    return a.entry.path.has_value() && !b.entry.path.has_value();
  });

  std::vector<ProcessEntry> kept;
  kept.reserve(keyed.size());
  for (auto& item : keyed) {
    if (!kept.empty() && duplicates(kept.back(), item.entry)) continue;
    kept.push_back(std::move(item.entry));
  }
  return kept;
}

}  // namespace halvicor::procs
