#pragma once

#include <cstddef>
#include <deque>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace halvicor {

// Builds an ordered_json value from the events of nlohmann's SAX parser, in
// time linear in the text but for sorting each large object's keys to find
// the repeated ones (n log n compares, whatever the keys). The library's
// own reader inserts each key into its object's list after looking for it
// there, so an object of n keys costs n² compares; here an object's members
// are gathered as they come and become the object when it closes. A key
// written more than once keeps the place of its first writing and the value
// of its last, as the library's reader leaves it. Throws JsonTooDeep as soon
// as the nesting passes kMaxJsonDepth, before a deeper value is built, and
// the parser's own exception for a fault of the text.
class OrderedJsonBuilder {
 public:
  using Json = nlohmann::ordered_json;

  explicit OrderedJsonBuilder(Json& result) : result_(result) {}

  bool null();
  bool boolean(bool value);
  bool number_integer(Json::number_integer_t value);
  bool number_unsigned(Json::number_unsigned_t value);
  bool number_float(Json::number_float_t value, const Json::string_t& text);
  bool string(Json::string_t& value);
  bool binary(Json::binary_t& value);
  bool start_object(std::size_t elements);
  bool key(Json::string_t& key);
  bool end_object();
  bool start_array(std::size_t elements);
  bool end_array();

  // Thrown as the library's own reader throws it, so that callers see one
  // kind of fault whichever reader they use.
  template <class Exception>
  bool parse_error(std::size_t /*position*/, const std::string& /*last_token*/, const Exception& fault) {
    throw fault;
  }

  // A member of an object as it came, its key still free to move.
  using Member = std::pair<Json::string_t, Json>;

 private:
  // An array or object not yet closed. An array gathers its elements in
  // `value`; an object's members so far are those of members_ from
  // `first_member` on.
  struct Open {
    Json value;
    std::size_t first_member;
  };

  // Puts a value where the next one goes: the result, the end of the open
  // array, or the last key of the open object.
  bool add(Json value);
  bool open(Json empty);
  bool close();

  Json& result_;
  std::vector<Open> open_;
  // The members of every open object, the innermost one's last. Kept in
  // blocks that stay where they are, so that a large object is neither
  // moved as it grows nor spread over ever larger blocks of fresh memory.
  std::deque<Member> members_;
};

}  // namespace halvicor
