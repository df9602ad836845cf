#include "app/ordered_json_builder.hpp"

#include <algorithm>
#include <iterator>
#include <numeric>

#include "app/json_depth.hpp"

namespace halvicor {

namespace {

using Json = OrderedJsonBuilder::Json;
using Member = OrderedJsonBuilder::Member;
using Members = std::deque<Member>;

// Few keys are compared pair by pair, which costs less than sorting them.
constexpr std::size_t kFewKeys = 8;

// Whether a key comes twice among a few members from `first` on.
bool few_keys_repeat(const Members& members, std::size_t first) {
  for (std::size_t i = first + 1; i < members.size(); ++i) {
    for (std::size_t j = first; j < i; ++j) {
      if (members[i].first == members[j].first) return true;
    }
  }
  return false;
}

// For each member from `first` on, the index of the first member with its
// key; empty when no key comes twice. Found by sorting rather than hashing,
// so that no choice of keys in the text makes it slower than n log n compares.
std::vector<std::size_t> first_places(const Members& members, std::size_t first) {
  std::vector<std::size_t> order(members.size() - first);
  std::iota(order.begin(), order.end(), first);
  std::stable_sort(order.begin(), order.end(),
                   [&members](std::size_t a, std::size_t b) { return members[a].first < members[b].first; });
  std::vector<std::size_t> places(order.size());
  bool repeated = false;
  for (std::size_t group = 0; group < order.size();) {
    std::size_t end = group + 1;
    while (end < order.size() && members[order[end]].first == members[order[group]].first) ++end;
    repeated = repeated || end - group > 1;
    for (std::size_t i = group; i < end; ++i) places[order[i] - first] = order[group];
    group = end;
  }
  if (!repeated) places.clear();
  return places;
}

// Among the members from `first` on, each repeated key at its first place
// with its last value, the rest moved up behind them. Returns where the
// members kept end.
std::size_t merge_repeated_keys(Members& members, std::size_t first) {
  if (members.size() - first <= kFewKeys && !few_keys_repeat(members, first)) return members.size();
  const auto places = first_places(members, first);
  if (places.empty()) return members.size();
  const auto place = [&places, first](std::size_t i) { return places[i - first]; };
  for (std::size_t i = first; i < members.size(); ++i) {
    if (place(i) != i) members[place(i)].second = std::move(members[i].second);
  }
  std::size_t kept = first;
  for (std::size_t i = first; i < members.size(); ++i) {
    if (place(i) != i) continue;
    if (kept != i) members[kept] = std::move(members[i]);
    ++kept;
  }
  return kept;
}

}  // namespace

bool OrderedJsonBuilder::null() { return add(nullptr); }
bool OrderedJsonBuilder::boolean(bool value) { return add(value); }
bool OrderedJsonBuilder::number_integer(Json::number_integer_t value) { return add(value); }
bool OrderedJsonBuilder::number_unsigned(Json::number_unsigned_t value) { return add(value); }

bool OrderedJsonBuilder::number_float(Json::number_float_t value, const Json::string_t& /*text*/) { return add(value); }

bool OrderedJsonBuilder::string(Json::string_t& value) { return add(std::move(value)); }
// Never met in JSON text; the parser's interface asks for it all the same.
bool OrderedJsonBuilder::binary(Json::binary_t& value) { return add(Json(std::move(value))); }
bool OrderedJsonBuilder::start_object(std::size_t /*elements*/) { return open(Json::object()); }
bool OrderedJsonBuilder::start_array(std::size_t /*elements*/) { return open(Json::array()); }

bool OrderedJsonBuilder::key(Json::string_t& key) {
  members_.emplace_back(std::move(key), nullptr);
  return true;
}

bool OrderedJsonBuilder::end_object() {
  const std::size_t first = open_.back().first_member;
  const std::size_t kept = merge_repeated_keys(members_, first);
  const auto begin = members_.begin() + static_cast<std::ptrdiff_t>(first);
  const auto end = members_.begin() + static_cast<std::ptrdiff_t>(kept);
  // Built whole from the gathered members: inserting one by one would look
  // each key up, and growing the list would copy every value, as its keys
  // are const and cannot be moved.
  open_.back().value.get_ref<Json::object_t&>() =
      Json::object_t(std::make_move_iterator(begin), std::make_move_iterator(end));
  members_.erase(begin, members_.end());
  return close();
}

bool OrderedJsonBuilder::end_array() { return close(); }

bool OrderedJsonBuilder::add(Json value) {
  if (open_.empty()) {
    result_ = std::move(value);
  } else if (open_.back().value.is_array()) {
    open_.back().value.get_ref<Json::array_t&>().push_back(std::move(value));
  } else {
    members_.back().second = std::move(value);
  }
  return true;
}

bool OrderedJsonBuilder::open(Json empty) {
  if (open_.size() >= kMaxJsonDepth) throw JsonTooDeep();
  open_.push_back({std::move(empty), members_.size()});
  return true;
}

// The closed array or object goes to where its parent takes its next value.
bool OrderedJsonBuilder::close() {
  Json done = std::move(open_.back().value);
  open_.pop_back();
  return add(std::move(done));
}

}  // namespace halvicor
