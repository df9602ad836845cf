/*
 * Reads, replaces and puts back the three Internet Settings values that make up the system proxy.
 * Setting takes a snapshot before its first write and hands it to the caller, who gives it back to
 * the restore later; nothing is remembered here in between. Text is stored as NUL-terminated
 * UTF-16 and numbers as four bytes, both little-endian, and small helpers convert each way. The
 * change is announced only after all the writes have succeeded.
 */
#include "proxy/system_proxy.hpp"

#include <fmt/format.h>

#include <array>
#include <vector>

#include "base/utf8_text.hpp"
#include "platform/internet_settings.hpp"

namespace halvicor::proxy {
namespace {

using platform::InternetSettingsKey;

constexpr std::uint32_t kOptionSettingsChanged = 39;
constexpr std::uint32_t kOptionRefresh = 37;

constexpr std::string_view kProxyEnable = "ProxyEnable";
constexpr std::string_view kProxyServer = "ProxyServer";
constexpr std::string_view kProxyOverride = "ProxyOverride";

Result<std::unique_ptr<InternetSettingsKey>> open_key() {
  auto opened = platform::open_internet_settings();
  if (!opened.key) {
    return Result<std::unique_ptr<InternetSettingsKey>>::failure(
        fmt::format("could not open Internet Settings (error {})", opened.error));
  }
  // The key is a member of `opened`, so a plain return would try to copy the unique_ptr and not
  // compile.
  return std::move(opened.key);
}

// The UTF-16 content up to its first NUL unit; any value type is accepted.
std::optional<std::string> read_text(InternetSettingsKey& key, std::string_view name) {
  std::uint32_t size = 0;
  // An empty value counts as absent and is deleted on restore, while one that holds just a NUL
  // gives an engaged empty string and is written back.
  if (key.value_size(name, size) != 0 || size == 0) return std::nullopt;
  // Rounded up to whole UTF-16 units, so that the loop can read bytes in pairs: a size of 5 gives
  // 6 bytes, the last one zero.
  std::vector<std::byte> buffer((size + 1) / 2 * 2);
  if (key.read_value(name, buffer, size) != 0) return std::nullopt;
  std::u16string units;
  for (std::size_t i = 0; i < buffer.size(); i += 2) {
    auto unit =
        static_cast<char16_t>(std::to_integer<unsigned>(buffer[i]) | std::to_integer<unsigned>(buffer[i + 1]) << 8);
    if (unit == 0) break;
    units += unit;
  }
  return utf16_to_utf8(units);
}

// Up to four little-endian bytes of any value type; a larger value is absent.
std::optional<std::uint32_t> read_number(InternetSettingsKey& key, std::string_view name) {
  // A value shorter than four bytes leaves the rest zero, so a single byte 01 still reads as 1.
  std::array<std::byte, 4> bytes{};
  std::uint32_t size = 0;
  if (key.read_value(name, bytes, size) != 0) return std::nullopt;
  std::uint32_t number = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) number |= std::to_integer<std::uint32_t>(bytes[i]) << (8 * i);
  return number;
}

Result<Unit> written(std::uint32_t status, std::string_view name) {
  if (status == 0) return Unit{};
  return Result<Unit>::failure(fmt::format("could not write {} (error {})", name, status));
}

Result<Unit> write_text(InternetSettingsKey& key, std::string_view name, std::string_view text) {
  std::vector<std::byte> bytes;
  // The terminating NUL is part of the stored value: "ab" becomes the bytes 61 00 62 00 00 00.
  for (char16_t unit : utf8_to_utf16(text) + u'\0') {
    bytes.push_back(static_cast<std::byte>(unit & 0xFF));
    bytes.push_back(static_cast<std::byte>(unit >> 8));
  }
  return written(key.write_value(name, platform::kValueTypeText, bytes), name);
}

Result<Unit> write_number(InternetSettingsKey& key, std::string_view name, std::uint32_t number) {
  std::array<std::byte, 4> bytes{};
  // The lowest byte goes first, so 1 is stored as 01 00 00 00, the order that read_number expects.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::byte>(number >> (8 * i));
  return written(key.write_value(name, platform::kValueTypeNumber, bytes), name);
}

// A value that is already gone is fine, so a failed deletion is not an error.
template <class T, class Write>
Result<Unit> write_or_delete(InternetSettingsKey& key, std::string_view name, const std::optional<T>& saved,
                             Write write) {
  // An engaged but empty text is still written; only an absent value leads to the deletion.
  if (saved) return write(key, name, *saved);
  (void)key.delete_value(name);
  return Unit{};
}

}  // namespace

Result<ProxySnapshot> set_system_proxy(std::string_view address) {
  auto key = open_key();
  if (!key.ok()) return Result<ProxySnapshot>::failure(key.error());
  auto& settings = *key.value();

  ProxySnapshot snapshot;
  // All three values must be read before the first write below, or the snapshot would hold our own
  // settings.
  snapshot.proxy_enable = read_number(settings, kProxyEnable);
  snapshot.proxy_server = read_text(settings, kProxyServer);
  snapshot.proxy_override = read_text(settings, kProxyOverride);

  // The first failing write ends it; what was written before stays written.
  auto step = write_text(settings, kProxyServer, address);
  if (step.ok()) step = write_text(settings, kProxyOverride, kProxyBypassList);
  // The switch comes last, so the proxy is not turned on before its address and bypass list are in
  // place.
  if (step.ok()) step = write_number(settings, kProxyEnable, 1);
  if (!step.ok()) return Result<ProxySnapshot>::failure(step.error());
  notify_proxy_change();
  return snapshot;
}

Result<Unit> restore_system_proxy(ProxySnapshot snapshot) {
  auto key = open_key();
  if (!key.ok()) return Result<Unit>::failure(key.error());
  auto& settings = *key.value();

  auto text = [](InternetSettingsKey& k, std::string_view name, const std::string& value) {
    return write_text(k, name, value);
  };
  // A failed write ends the restore without an announcement. The values are absolute, so a later
  // call with the same snapshot can simply write them all again.
  if (auto step = write_or_delete(settings, kProxyEnable, snapshot.proxy_enable, write_number); !step.ok()) {
    return step;
  }
  if (auto step = write_or_delete(settings, kProxyServer, snapshot.proxy_server, text); !step.ok()) return step;
  if (auto step = write_or_delete(settings, kProxyOverride, snapshot.proxy_override, text); !step.ok()) return step;
  notify_proxy_change();
  return Unit{};
}

void notify_proxy_change() noexcept {
  platform::announce_internet_option(kOptionSettingsChanged);
  platform::announce_internet_option(kOptionRefresh);
}

}  // namespace halvicor::proxy
