#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace halvicor::platform {

// Value types and error codes as the system's registry numbers them.
inline constexpr std::uint32_t kValueTypeText = 1;    // REG_SZ
inline constexpr std::uint32_t kValueTypeNumber = 4;  // REG_DWORD, little-endian
inline constexpr std::uint32_t kErrorNotFound = 2;
inline constexpr std::uint32_t kErrorMoreData = 234;

// The user's Internet Settings key, open for reading and writing and closed
// when released. Every operation answers 0 or the system's error code.
class InternetSettingsKey {
 public:
  virtual ~InternetSettingsKey() = default;

  // The size of a value in bytes.
  virtual std::uint32_t value_size(std::string_view name, std::uint32_t& size) = 0;
  // Copies a value into `buffer`; kErrorMoreData when it does not fit. `size`
  // receives the value's size.
  virtual std::uint32_t read_value(std::string_view name, std::span<std::byte> buffer, std::uint32_t& size) = 0;
  virtual std::uint32_t write_value(std::string_view name, std::uint32_t type, std::span<const std::byte> data) = 0;
  virtual std::uint32_t delete_value(std::string_view name) = 0;
};

struct OpenedSettingsKey {
  std::unique_ptr<InternetSettingsKey> key;  // none when opening failed
  std::uint32_t error = 0;
};

// Opens the key; never creates it.
//
// On Windows: HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Internet Settings.
// Elsewhere: a JSON file named by HALVICOR_INTERNET_SETTINGS (default:
// "internet-settings.json" in the temporary folder) that holds the same values
// as type and raw bytes, with the same read, write and delete rules:
//   {"values": {"ProxyEnable": {"type": 4, "data": "01000000"}},
//    "failOpen": 5, "failWrite": {"ProxyServer": 5}, "notices": [39, 37]}
// "failOpen" and "failWrite" make opening the key or writing a value fail with
// that code; "notices" records each option announced below, in order. A
// missing file is a missing key.
OpenedSettingsKey open_internet_settings();

// Tells the system that one of its Internet options changed (the option setter
// with no connection handle and no buffer). Its result is of no use to callers.
void announce_internet_option(std::uint32_t option) noexcept;

}  // namespace halvicor::platform
