/*
 * Turns JSON values into the tunnel argument types through JsonRead specialisations, and gives the
 * enum values their log names. A record can come as an object, read by field name, or as an array,
 * read by position. Enum names go through one table lookup, which throws JsonReadError for a name
 * it does not hold. SplitTunnel reads its mode with the SplitMode reader.
 */
#include "tunnel_config/tunnel_args.hpp"

#include <fmt/format.h>

#include <array>
#include <utility>

#include "app/record_read.hpp"
#include "base/outside_text.hpp"

namespace halvicor {
namespace {

// Names are compared exactly, so "All" does not match "all". The accepted text is used only in the
// error message and must be kept in step with the table by hand.
template <class E, std::size_t N>
E read_variant(const nlohmann::json& value, const std::array<std::pair<std::string_view, E>, N>& variants,
               std::string_view accepted) {
  // get_ref below needs a value that really holds a string.
  if (!value.is_string()) throw_invalid_type(value, "a string");
  const auto& text = value.get_ref<const std::string&>();
  for (const auto& [name, variant] : variants) {
    if (text == name) return variant;
  }
  throw JsonReadError(fmt::format("unknown variant `{}`, expected one of {}", shown_outside_text(text), accepted));
}

}  // namespace

namespace tunnel {

std::string_view to_string(SplitMode mode) noexcept {
  switch (mode) {
    case SplitMode::Allow:
      return "Allow";
    case SplitMode::Disallow:
      return "Disallow";
    case SplitMode::All:
      break;
  }
  return "All";
}

std::string_view to_string(Mode mode) noexcept { return mode == Mode::Adapter ? "Adapter" : "Kernel"; }

}  // namespace tunnel

tunnel::JunkConfig JsonRead<tunnel::JunkConfig>::read(const nlohmann::json& value) {
  require_record_shape(value, "JunkConfig");
  // Position stands for the field name here: enabled, jc, jmin, jmax, jd. Reordering the members
  // of JunkConfig would also change what each element fills.
  if (value.is_array()) {
    require_array_length(value, "JunkConfig", 5, 5);
    return {read_json<bool>(value[0]), read_json<std::optional<std::uint32_t>>(value[1]),
            read_json<std::optional<std::uint32_t>>(value[2]), read_json<std::optional<std::uint32_t>>(value[3]),
            read_json<std::optional<std::uint32_t>>(value[4])};
  }
  tunnel::JunkConfig junk;
  junk.enabled = read_field<bool>(value, "enabled");
  junk.jc = read_optional_field<std::uint32_t>(value, "jc");
  junk.jmin = read_optional_field<std::uint32_t>(value, "jmin");
  junk.jmax = read_optional_field<std::uint32_t>(value, "jmax");
  junk.jd = read_optional_field<std::uint32_t>(value, "jd");
  return junk;
}

tunnel::SplitMode JsonRead<tunnel::SplitMode>::read(const nlohmann::json& value) {
  using tunnel::SplitMode;
  static constexpr std::array<std::pair<std::string_view, SplitMode>, 3> kVariants{
      {{"all", SplitMode::All}, {"allow", SplitMode::Allow}, {"disallow", SplitMode::Disallow}}};
  return read_variant(value, kVariants, "`all`, `allow`, `disallow`");
}

tunnel::Mode JsonRead<tunnel::Mode>::read(const nlohmann::json& value) {
  using tunnel::Mode;
  // Two names lead to Adapter, so a mode read from "user" is logged as "Adapter".
  static constexpr std::array<std::pair<std::string_view, Mode>, 3> kVariants{
      {{"kernel", Mode::Kernel}, {"adapter", Mode::Adapter}, {"user", Mode::Adapter}}};
  return read_variant(value, kVariants, "`kernel`, `adapter`, `user`");
}

tunnel::SplitTunnel JsonRead<tunnel::SplitTunnel>::read(const nlohmann::json& value) {
  require_record_shape(value, "SplitTunnel");
  tunnel::SplitTunnel split;
  // Trailing elements may be left out: ["allow", ["a"]] sets mode and apps and leaves excluded_ips
  // empty.
  if (value.is_array()) {
    require_array_length(value, "SplitTunnel", 0, 3);
    if (!value.empty()) split.mode = read_json<tunnel::SplitMode>(value[0]);
    if (value.size() > 1) split.apps = read_json<std::vector<std::string>>(value[1]);
    if (value.size() > 2) split.excluded_ips = read_json<std::vector<std::string>>(value[2]);
    return split;
  }
  // A missing key keeps the member's default, so {} gives All with two empty lists. A key that is
  // present goes to read_json whatever it holds, null included.
  if (auto it = value.find("mode"); it != value.end()) split.mode = read_json<tunnel::SplitMode>(*it);
  if (auto it = value.find("apps"); it != value.end()) split.apps = read_json<std::vector<std::string>>(*it);
  if (auto it = value.find("excludedIps"); it != value.end()) {
    split.excluded_ips = read_json<std::vector<std::string>>(*it);
  }
  return split;
}

}  // namespace halvicor
