#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace halvicor::procs {

// One distinct running executable, as the page's split-tunnel picker shows it.
struct ProcessEntry {
  std::uint32_t pid = 0;
  std::string name;
  std::optional<std::string> path;
  // "data:image/png;base64,..." of its 32x32 icon.
  std::optional<std::string> icon;

  friend bool operator==(const ProcessEntry&, const ProcessEntry&) = default;
};

// All four keys, absent values written as null. Taken by value: a listing
// moves its texts into the reply rather than copying hundreds of them.
nlohmann::ordered_json to_json(ProcessEntry entry);

}  // namespace halvicor::procs
