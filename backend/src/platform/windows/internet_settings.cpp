/*
 * Gives access to the signed-in user's Internet Settings registry key and tells the system when an
 * option there has changed. open_internet_settings returns a RegistryKey that owns the open key,
 * and its methods pass Windows status codes through as plain numbers, 0 meaning success. Writing a
 * value announces nothing by itself; that takes a separate call to announce_internet_option.
 */
#include "platform/internet_settings.hpp"

#include <windows.h>
#include <wininet.h>

#include <string>

#include "platform/windows/wide.hpp"

namespace halvicor::platform {
namespace {

constexpr wchar_t kKeyPath[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

class RegistryKey final : public InternetSettingsKey {
 public:
  explicit RegistryKey(HKEY key) : key_(key) {}
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;
  ~RegistryKey() override { ::RegCloseKey(key_); }

  std::uint32_t value_size(std::string_view name, std::uint32_t& size) override {
    DWORD bytes = 0;
    // With no data buffer the call only reports the size in bytes.
    auto status = ::RegQueryValueExW(key_, widen(name).c_str(), nullptr, nullptr, nullptr, &bytes);
    size = bytes;
    return static_cast<std::uint32_t>(status);
  }

  std::uint32_t read_value(std::string_view name, std::span<std::byte> buffer, std::uint32_t& size) override {
    DWORD bytes = static_cast<DWORD>(buffer.size());
    auto status =
        ::RegQueryValueExW(key_, widen(name).c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(buffer.data()), &bytes);
    // When the buffer is too small the status is ERROR_MORE_DATA and size holds the bytes needed,
    // so the caller can retry.
    size = bytes;
    return static_cast<std::uint32_t>(status);
  }

  std::uint32_t write_value(std::string_view name, std::uint32_t type, std::span<const std::byte> data) override {
    // The bytes are stored as given, so string types must already include their terminating zero.
    return static_cast<std::uint32_t>(::RegSetValueExW(key_, widen(name).c_str(), 0, type,
                                                       reinterpret_cast<const BYTE*>(data.data()),
                                                       static_cast<DWORD>(data.size())));
  }

  std::uint32_t delete_value(std::string_view name) override {
    return static_cast<std::uint32_t>(::RegDeleteValueW(key_, widen(name).c_str()));
  }

 private:
  HKEY key_;
};

}  // namespace

OpenedSettingsKey open_internet_settings() {
  HKEY key = nullptr;
  // Both rights are asked for at once, so a key that may only be read fails to open.
  auto status = ::RegOpenKeyExW(HKEY_CURRENT_USER, kKeyPath, 0, KEY_READ | KEY_WRITE, &key);
  if (status != ERROR_SUCCESS) return {nullptr, static_cast<std::uint32_t>(status)};
  return {std::make_unique<RegistryKey>(key), 0};
}

void announce_internet_option(std::uint32_t option) noexcept {
  (void)::InternetSetOptionW(nullptr, option, nullptr, 0);
}

}  // namespace halvicor::platform
