/*
 * Reads the two labels from an object's named fields or from an array of exactly two elements,
 * show first and quit second.
 */
#include "app/tray_labels.hpp"

#include "app/record_read.hpp"

namespace halvicor {

app::TrayLabels JsonRead<app::TrayLabels>::read(const nlohmann::json& value) {
  require_record_shape(value, "TrayLabels");
  if (value.is_array()) {
    require_array_length(value, "TrayLabels", 2, 2);
    return {read_json<std::string>(value[0]), read_json<std::string>(value[1])};
  }
  return {read_field<std::string>(value, "show"), read_field<std::string>(value, "quit")};
}

}  // namespace halvicor
