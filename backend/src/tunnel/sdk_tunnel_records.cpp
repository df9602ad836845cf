/*
 * Converts tunnel settings into records of raw pointers for the SDK, and formats texts in the
 * style of Rust's Debug output. The build step checks the required values, then passes each text
 * through a small converter that stores a terminated buffer in the records object and returns its
 * address. The first bad text stops further conversion, and its message becomes the result. The
 * pointers are usable only while the object owning the buffers lives, and its destructor
 * overwrites those buffers with zeros.
 */
#include "tunnel/sdk_tunnel_records.hpp"

#include <fmt/format.h>

#include "base/utf8_text.hpp"

namespace halvicor::tunnel {
namespace {

std::string nul_failure(std::size_t position) {
  return fmt::format("nul byte found in provided data at position: {}", position);
}

// The writes go through a volatile pointer because a compiler may drop plain stores to memory that
// is about to be freed.
template <class T>
void wipe(std::vector<T>& buffer) noexcept {
  volatile T* data = buffer.data();
  for (std::size_t i = 0; i < buffer.size(); ++i) data[i] = T{};
}

// Appends to the two buffer lists it was given by reference, so it must not outlive their owner.
// The first failure sticks: later calls return null and convert nothing, which lets the caller
// make many conversions in a row and test ok() once at the end.
class Builder {
 public:
  explicit Builder(std::vector<std::vector<char>>& narrow, std::vector<std::vector<char16_t>>& wide)
      : narrow_(narrow), wide_(wide) {}

  // Required texts have been checked for emptiness before.
  const char* required(const std::string& text) { return optional(text); }

  const char* optional(const std::optional<std::string>& text) {
    if (!ok()) return nullptr;
    auto converted = optional_c_string(text);
    if (!converted.ok()) {
      failure_ = converted.error();
      return nullptr;
    }
    if (!converted.value()) return nullptr;
    // Growing the outer list moves the inner vectors, and a move hands over their heap storage, so
    // addresses returned earlier stay valid. Changing the size of a stored buffer could break
    // that.
    narrow_.push_back(std::move(*converted.value()));
    return narrow_.back().data();
  }

  // UTF-16 lists: an empty or absent list is null; a zero inside fails like a C string's.
  const char16_t* wide_list(const std::optional<std::string>& text) {
    if (!ok() || !text || text->empty()) return nullptr;
    return wide_text(*text);
  }

  const char16_t* wide_text(std::string_view text) {
    if (!ok()) return nullptr;
    // The position is a zero-based byte offset in the UTF-8 text, not a UTF-16 index: "ab", a zero
    // byte, then "c" reports 2.
    if (auto zero = text.find('\0'); zero != std::string_view::npos) {
      failure_ = nul_failure(zero);
      return nullptr;
    }
    auto converted = utf8_to_utf16(text);
    // An empty text still gets a buffer holding just the terminator, so an empty tunnel name is a
    // valid pointer; empty lists were turned into null before this.
    wide_.emplace_back(converted.begin(), converted.end());
    wide_.back().push_back(u'\0');
    return wide_.back().data();
  }

  [[nodiscard]] bool ok() const noexcept { return failure_.empty(); }
  [[nodiscard]] const std::string& failure() const noexcept { return failure_; }

 private:
  std::vector<std::vector<char>>& narrow_;
  std::vector<std::vector<char16_t>>& wide_;
  std::string failure_;
};

}  // namespace

Result<std::optional<std::vector<char>>> optional_c_string(const std::optional<std::string>& text) {
  using Converted = Result<std::optional<std::vector<char>>>;
  if (!text || text->empty()) return std::optional<std::vector<char>>{};
  if (auto zero = text->find('\0'); zero != std::string::npos) return Converted::failure(nul_failure(zero));
  std::vector<char> buffer(text->begin(), text->end());
  buffer.push_back('\0');
  return std::optional<std::vector<char>>(std::move(buffer));
}

Result<SdkTunnelRecords> SdkTunnelRecords::build(std::string_view name, const InterfaceConfig& iface,
                                                 const PeerConfig& peer, const std::optional<SdkExtraSettings>& extra,
                                                 const std::optional<AmneziaConfig>& amnezia) {
  if (iface.private_key.empty() || iface.address.empty()) {
    return Result<SdkTunnelRecords>::failure("interface requires private_key and address");
  }
  if (peer.public_key.empty() || peer.allowed_ips.empty() || peer.endpoint.empty()) {
    return Result<SdkTunnelRecords>::failure("peer requires public_key, allowed_ips and endpoint");
  }
  SdkTunnelRecords records;
  Builder convert(records.narrow_, records.wide_);
  // Stands in for absent settings; it must be a named local because the reference below binds to
  // it.
  const SdkExtraSettings no_extra;
  const auto& settings = extra ? *extra : no_extra;

  auto& ifc = records.interface_;
  ifc.private_key = convert.required(iface.private_key);
  ifc.address = convert.required(iface.address);
  ifc.dns = convert.optional(iface.dns);
  ifc.mtu = convert.optional(iface.mtu);
  ifc.listen_port = convert.optional(iface.listen_port);
  auto& rec_peer = records.peer_;
  rec_peer.public_key = convert.required(peer.public_key);
  rec_peer.preshared_key = convert.optional(peer.preshared_key);
  rec_peer.allowed_ips = convert.required(peer.allowed_ips);
  rec_peer.endpoint = convert.required(peer.endpoint);
  rec_peer.persistent_keepalive = peer.persistent_keepalive.value_or(0);
  auto& rec_extra = records.extra_;
  rec_extra.size = sizeof(sdk_abi::SdkExtra);
  rec_extra.ignored_ips = convert.optional(settings.ignored_ips);
  rec_extra.fourth_text = convert.optional(settings.fourth_text);
  rec_extra.allowed_apps = convert.wide_list(settings.allowed_apps);
  rec_extra.disallowed_apps = convert.wide_list(settings.disallowed_apps);
  // Without these settings the junk slots keep the zero-initialised state of interface_.
  if (amnezia) {
    for (std::size_t slot = 0; slot < sdk_abi::kJunkSlots; ++slot)
      ifc.junk[slot] = convert.optional(amnezia->slots[slot]);
  }
  // Converted last, so when both a key and the name hold a zero byte, the key's position is the
  // one reported.
  records.name_ = convert.wide_text(name);
  if (!convert.ok()) return Result<SdkTunnelRecords>::failure(convert.failure());
  // Returned by move: the buffer lists change owner without copying their contents, so the
  // pointers in the records still match.
  return records;
}

// A moved-from object has empty lists, so only the final owner wipes anything.
SdkTunnelRecords::~SdkTunnelRecords() {
  for (auto& buffer : narrow_) wipe(buffer);
  for (auto& buffer : wide_) wipe(buffer);
}

std::string debug_quoted(std::string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\0':
        out += "\\0";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          out += fmt::format("\\u{{{:x}}}", c);
        } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
          // C1 control characters, U+0080 to U+009F.
          out += fmt::format("\\u{{{:x}}}", static_cast<unsigned char>(text[++i]));
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
  out.push_back('"');
  return out;
}

// An empty text prints as Some("") and so stays distinct from None.
std::string debug_optional(const std::optional<std::string>& text) {
  return text ? fmt::format("Some({})", debug_quoted(*text)) : std::string("None");
}

}  // namespace halvicor::tunnel
