/*
 * Parses the INI-like tunnel text into a TunnelConfig and supplies the comma-list helpers used for
 * it. Each line is trimmed, then either switches the current section or is split into a
 * lower-cased key and a value. List keys are tried first, and other keys go to the handler of the
 * current section. Required values are checked only after the last line, so sections may come in
 * either order.
 */
#include "tunnel_config/wg_config.hpp"

#include <vector>

#include "base/unsigned_decimal.hpp"
#include "base/utf8_text.hpp"

namespace halvicor::tunnel {
namespace {

// None covers both the lines before the first header and those under an unknown header; keys other
// than the list keys are ignored there.
enum class Section { None, Interface, Peer };

// The three list keys count in every section, and before the first header.
bool take_list_key(ExtraConfig& extra, std::string_view key, std::string_view value) {
  // Picks the target first so that all three keys share one normalisation. A repeated key replaces
  // the earlier list, and a value such as "," resets it to none.
  std::optional<std::string>* field = nullptr;
  if (key == "allowedapps") {
    field = &extra.allowed_apps;
  } else if (key == "disallowedapps") {
    field = &extra.disallowed_apps;
  } else if (key == "disallowedips") {
    field = &extra.disallowed_ips;
  } else {
    return false;
  }
  *field = normalize_list_value(value);
  return true;
}

// Expects keys already in lower case and ignores those it does not know. The last occurrence of a
// key wins. An optional field written with an empty value holds an empty string, not none, and
// merge_junk_settings relies on that difference for the junk slots.
void take_interface_key(TunnelConfig& config, std::string_view key, std::string_view value) {
  auto& iface = config.interface;
  auto& junk = config.amnezia.slots;
  if (key == "privatekey") {
    iface.private_key = value;
  } else if (key == "address") {
    iface.address = value;
  } else if (key == "dns") {
    iface.dns = std::string(value);
  } else if (key == "mtu") {
    iface.mtu = std::string(value);
  } else if (key == "listenport") {
    iface.listen_port = std::string(value);
  } else if (key == "jc") {
    junk[AmneziaConfig::kJc] = std::string(value);
  } else if (key == "jmin") {
    junk[AmneziaConfig::kJmin] = std::string(value);
  } else if (key == "jmax") {
    junk[AmneziaConfig::kJmax] = std::string(value);
  } else if (key == "jd") {
    junk[AmneziaConfig::kJd] = std::string(value);
  }
}

// There is one PeerConfig for the whole text, so keys under a second [Peer] header overwrite those
// of the first, one by one.
void take_peer_key(PeerConfig& peer, std::string_view key, std::string_view value) {
  if (key == "publickey") {
    peer.public_key = value;
  } else if (key == "presharedkey") {
    peer.preshared_key = std::string(value);
  } else if (key == "allowedips") {
    peer.allowed_ips = value;
  } else if (key == "endpoint") {
    peer.endpoint = value;
  } else if (key == "persistentkeepalive") {
    // An invalid value also clears an earlier valid one.
    peer.persistent_keepalive = parse_unsigned_decimal<std::uint32_t>(value);
  }
}

// Spaces inside the brackets are not removed, so "[ Peer ]" counts as an unknown section.
Section header_section(std::string_view line) {
  auto name = ascii_lower(line);
  if (name == "[interface]") return Section::Interface;
  if (name == "[peer]") return Section::Peer;
  return Section::None;
}

// Lines end at each line feed only; a carriage return before it goes with it.
// A final empty piece after the last line feed is not a line.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    auto end = text.find('\n');
    auto line = text.substr(0, end);
    // Without a line feed the carriage return stays: "a\r\nb\r" gives "a" and "b\r".
    if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

}  // namespace

Result<TunnelConfig> parse_wg_config(std::string_view text) {
  TunnelConfig config;
  Section section = Section::None;
  for (auto raw : split_lines(text)) {
    auto line = trim_unicode(raw);
    // The empty test must come first, since front() and back() need at least one character. A '#'
    // later in a line is part of the value.
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[' && line.back() == ']') {
      section = header_section(line);
      continue;
    }
    // Splits at the first '=' only, so Base64 padding stays in the value: "PublicKey = abc=" gives
    // "abc=".
    auto equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    auto key = ascii_lower(trim_unicode(line.substr(0, equals)));
    auto value = trim_unicode(line.substr(equals + 1));
    if (take_list_key(config.extra, key, value)) continue;
    if (section == Section::Interface) take_interface_key(config, key, value);
    if (section == Section::Peer) take_peer_key(config.peer, key, value);
  }
  if (config.interface.private_key.empty() || config.interface.address.empty()) {
    return Result<TunnelConfig>::failure("config is missing [Interface] PrivateKey/Address");
  }
  const auto& peer = config.peer;
  if (peer.public_key.empty() || peer.allowed_ips.empty() || peer.endpoint.empty()) {
    return Result<TunnelConfig>::failure("config is missing [Peer] PublicKey/AllowedIPs/Endpoint");
  }
  return config;
}

// Gives at least one piece: "" yields one empty piece and "a,,b" yields "a", "" and "b". The
// pieces are views into text, which must outlive them.
std::vector<std::string_view> split_at_commas(std::string_view text) {
  std::vector<std::string_view> pieces;
  while (true) {
    auto comma = text.find(',');
    pieces.push_back(text.substr(0, comma));
    if (comma == std::string_view::npos) return pieces;
    text.remove_prefix(comma + 1);
  }
}

std::optional<std::string> join_trimmed(const std::vector<std::string_view>& entries) {
  std::string joined;
  for (auto entry : entries) {
    entry = trim_unicode(entry);
    // Skipped before the comma is added, so " a ,, b " joins to "a,b" with no doubled or leading
    // comma.
    if (entry.empty()) continue;
    if (!joined.empty()) joined.push_back(',');
    joined.append(entry);
  }
  if (joined.empty()) return std::nullopt;
  return joined;
}

std::optional<std::string> normalize_list_value(std::string_view text) { return join_trimmed(split_at_commas(text)); }

}  // namespace halvicor::tunnel
