#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/json_read.hpp"

namespace halvicor::tunnel {

// Junk-packet values the page asks for; a value written in the configuration text wins.
struct JunkConfig {
  bool enabled = false;
  std::optional<std::uint32_t> jc;
  std::optional<std::uint32_t> jmin;
  std::optional<std::uint32_t> jmax;
  std::optional<std::uint32_t> jd;
};

enum class SplitMode { All, Allow, Disallow };

struct SplitTunnel {
  SplitMode mode = SplitMode::All;
  std::vector<std::string> apps;
  std::vector<std::string> excluded_ips;
};

// Kernel: transparent mode; Adapter: virtual adapter.
enum class Mode { Kernel, Adapter };

// Variant names as log lines print them.
std::string_view to_string(SplitMode mode) noexcept;
std::string_view to_string(Mode mode) noexcept;

}  // namespace halvicor::tunnel

namespace halvicor {

template <>
struct JsonRead<tunnel::JunkConfig> {
  static tunnel::JunkConfig read(const nlohmann::json& value);
};

template <>
struct JsonRead<tunnel::SplitMode> {
  static tunnel::SplitMode read(const nlohmann::json& value);
};

template <>
struct JsonRead<tunnel::SplitTunnel> {
  static tunnel::SplitTunnel read(const nlohmann::json& value);
};

template <>
struct JsonRead<tunnel::Mode> {
  static tunnel::Mode read(const nlohmann::json& value);
};

}  // namespace halvicor
