/*
 * Reads a probe target from JSON in either of two shapes: an array of exactly two strings, key
 * first, or an object with named fields.
 */
#include "probe/probe_target.hpp"

#include "app/record_read.hpp"

namespace halvicor {

probe::ProbeTarget JsonRead<probe::ProbeTarget>::read(const nlohmann::json& value) {
  require_record_shape(value, "ProbeTarget");
  if (value.is_array()) {
    require_array_length(value, "ProbeTarget", 2, 2);
    return {read_json<std::string>(value[0]), read_json<std::string>(value[1])};
  }
  return {read_field<std::string>(value, "key"), read_field<std::string>(value, "configText")};
}

}  // namespace halvicor
