#pragma once

#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "support/scoped_env.hpp"
#include "support/temp_folder.hpp"

namespace halvicor::testing {

// The stand-in of the user's Internet Settings key, in a file of the test's own.
class InternetSettingsFile {
 public:
  explicit InternetSettingsFile(const std::filesystem::path& folder)
      : path_(folder / "internet-settings.json"), env_("HALVICOR_INTERNET_SETTINGS", path_.string()) {}

  void write(const nlohmann::json& store) const { std::ofstream(path_) << store.dump(); }
  [[nodiscard]] nlohmann::json values() const { return nlohmann::json::parse(read_file(path_))["values"]; }

  // A text value as the system stores it: UTF-16 little-endian and a NUL unit.
  static nlohmann::json text(std::string_view ascii) {
    std::string hex;
    for (char c : ascii) hex += fmt::format("{:02x}00", static_cast<unsigned char>(c));
    return {{"type", 1}, {"data", hex + "0000"}};
  }
  static nlohmann::json number(std::uint32_t value) {
    return {{"type", 4},
            {"data", fmt::format("{:02x}{:02x}{:02x}{:02x}", value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF,
                                 value >> 24)}};
  }

  // What a user with a proxy of their own has.
  static nlohmann::json users_own() {
    return {{"ProxyEnable", number(1)}, {"ProxyServer", text("corp:8080")}, {"ProxyOverride", text("<local>")}};
  }

 private:
  std::filesystem::path path_;
  ScopedEnv env_;
};

}  // namespace halvicor::testing
