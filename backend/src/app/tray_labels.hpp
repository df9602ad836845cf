#pragma once

#include <string>

#include "app/json_read.hpp"

namespace halvicor::app {

// The texts of the tray menu's two items, pushed by the page in its language.
struct TrayLabels {
  std::string show;
  std::string quit;
};

}  // namespace halvicor::app

namespace halvicor {

template <>
struct JsonRead<app::TrayLabels> {
  static app::TrayLabels read(const nlohmann::json& value);
};

}  // namespace halvicor
