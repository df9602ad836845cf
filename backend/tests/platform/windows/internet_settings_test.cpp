// The proxy engine's settings on the real registry of the signed-in user, and
// WinINet's view of them after the change notices. Each test puts the user's
// values back when it ends.
#include "platform/internet_settings.hpp"

#include <gtest/gtest.h>
#include <windows.h>
#include <wininet.h>

#include <array>
#include <map>
#include <optional>
#include <vector>

#include "proxy/system_proxy.hpp"
#include "support/wine.hpp"

namespace halvicor::platform {
namespace {

constexpr wchar_t kKeyPath[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
const wchar_t* const kProxyValues[] = {L"ProxyEnable", L"ProxyServer", L"ProxyOverride"};

// Type and raw bytes together, so that equality is exact: a 1 stored as REG_BINARY is not equal to
// a 1 stored as REG_DWORD.
struct StoredValue {
  DWORD type = 0;
  std::vector<BYTE> bytes;
  bool operator==(const StoredValue&) const = default;
};

// Gives the UTF-16 bytes as the registry stores them. "abc" becomes 8 bytes with its closing NUL
// and 6 without; a NUL inside the view is copied like other characters.
std::vector<BYTE> text_bytes(std::wstring_view text, bool terminated = true) {
  std::vector<BYTE> bytes(reinterpret_cast<const BYTE*>(text.data()),
                          reinterpret_cast<const BYTE*>(text.data() + text.size()));
  if (terminated) bytes.insert(bytes.end(), {0, 0});
  return bytes;
}

StoredValue text_value(std::wstring_view text) { return {REG_SZ, text_bytes(text)}; }
StoredValue number_value(DWORD number) {
  // The lowest byte comes first, so 2 becomes 2, 0, 0, 0.
  return {REG_DWORD, {BYTE(number), BYTE(number >> 8), BYTE(number >> 16), BYTE(number >> 24)}};
}

// Reads and writes the values directly through the registry API, so the tests do not judge the
// program's key by its own answers. It owns the open key and cannot be copied, which would close
// the key twice.
class InternetSettingsRegistry {
 public:
  InternetSettingsRegistry() {
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, kKeyPath, 0, KEY_READ | KEY_WRITE, &key_) != ERROR_SUCCESS) {
      throw std::runtime_error("no Internet Settings key");
    }
  }
  InternetSettingsRegistry(const InternetSettingsRegistry&) = delete;
  InternetSettingsRegistry& operator=(const InternetSettingsRegistry&) = delete;
  ~InternetSettingsRegistry() { ::RegCloseKey(key_); }

  // The first query gives the size and the second the bytes. A value of no bytes comes back as an
  // empty StoredValue, while a missing one is nullopt; the restore cases depend on that
  // difference.
  std::optional<StoredValue> get(const wchar_t* name) const {
    DWORD type = 0;
    DWORD size = 0;
    if (::RegQueryValueExW(key_, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return std::nullopt;
    StoredValue value{type, std::vector<BYTE>(size)};
    if (::RegQueryValueExW(key_, name, nullptr, &type, value.bytes.data(), &size) != ERROR_SUCCESS) {
      return std::nullopt;
    }
    value.bytes.resize(size);
    return value;
  }

  // No value means delete. Deleting a value that is already absent fails, and that is ignored
  // because the result is the same.
  void put(const wchar_t* name, const std::optional<StoredValue>& value) const {
    if (!value) {
      ::RegDeleteValueW(key_, name);
      return;
    }
    ::RegSetValueExW(key_, name, 0, value->type, value->bytes.data(), static_cast<DWORD>(value->bytes.size()));
  }

 private:
  HKEY key_ = nullptr;
};

class WindowsInternetSettings : public ::testing::Test {
 protected:
  WindowsInternetSettings() {
    for (auto* name : kProxyValues) users_values_[name] = registry.get(name);
  }
  // Runs even when a test stops at a failed ASSERT. `registry` is still open here, since members
  // are destroyed after this body. The notice follows the writes, so that WinINet reads the user's
  // values and not the test's.
  ~WindowsInternetSettings() override {
    for (auto& [name, value] : users_values_) registry.put(name.c_str(), value);
    proxy::notify_proxy_change();
  }

  InternetSettingsRegistry registry;

 private:
  std::map<std::wstring, std::optional<StoredValue>> users_values_;
};

// A member without a value means that the registry value is absent.
struct ProxyState {
  std::optional<StoredValue> enable, server, override_list;
};

TEST_F(WindowsInternetSettings, ProxyIsSetAndTheUsersValuesComeBackExactly) {
  struct Case {
    const char* what;
    ProxyState before;
    ProxyState after_restore;
  };
  // `before` is what the user has, and `after_restore` is what must be there once the snapshot is
  // put back; they differ where the snapshot holds a plain number or text and not the raw bytes.
  // "host:1", NUL, "junk" is 11 characters of REG_EXPAND_SZ and returns as REG_SZ "host:1" of 14
  // bytes. The text stored without a closing NUL gets one.
  const Case cases[] = {
      {"no values at all", {}, {}},
      {"proxy off with a server configured",
       {number_value(0), text_value(L"corp-proxy:8080"), text_value(L"<local>")},
       {number_value(0), text_value(L"corp-proxy:8080"), text_value(L"<local>")}},
      {"an empty server as a single NUL is kept, one of no bytes is absent",
       {number_value(1), text_value(L""), StoredValue{REG_SZ, {}}},
       {number_value(1), text_value(L""), std::nullopt}},
      {"a 4-byte enable of another type comes back as a number",
       {StoredValue{REG_BINARY, {1, 0, 0, 0}}, std::nullopt, std::nullopt},
       {number_value(1), std::nullopt, std::nullopt}},
      {"an enable larger than 4 bytes is absent",
       {StoredValue{REG_QWORD, {1, 0, 0, 0, 0, 0, 0, 0}}, std::nullopt, std::nullopt},
       {}},
      {"text up to its first NUL, of any type, in any script",
       {std::nullopt, StoredValue{REG_EXPAND_SZ, text_bytes(std::wstring(L"host:1\0junk", 11))},
        StoredValue{REG_SZ, text_bytes(L"*.\u0645\u062B\u0627\u0644;\u20AC", false)}},
       {std::nullopt, text_value(L"host:1"), text_value(L"*.\u0645\u062B\u0627\u0644;\u20AC")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    registry.put(L"ProxyEnable", c.before.enable);
    registry.put(L"ProxyServer", c.before.server);
    registry.put(L"ProxyOverride", c.before.override_list);

    // The user's values must be in place before this call, because it both records them in the
    // snapshot and overwrites them.
    auto snapshot = proxy::set_system_proxy("127.0.0.1:10809");
    ASSERT_TRUE(snapshot.ok()) << snapshot.error();
    EXPECT_EQ(registry.get(L"ProxyEnable"), number_value(1));
    EXPECT_EQ(registry.get(L"ProxyServer"), text_value(L"127.0.0.1:10809"));
    EXPECT_EQ(registry.get(L"ProxyOverride"), text_value(L"localhost;127.*;10.*;172.16.*;192.168.*;<local>"));

    ASSERT_TRUE(proxy::restore_system_proxy(snapshot.value()).ok());
    EXPECT_EQ(registry.get(L"ProxyEnable"), c.after_restore.enable);
    EXPECT_EQ(registry.get(L"ProxyServer"), c.after_restore.server);
    EXPECT_EQ(registry.get(L"ProxyOverride"), c.after_restore.override_list);
  }
}

TEST_F(WindowsInternetSettings, KeyAnswersWithTheRegistrysCodes) {
  registry.put(L"ProxyServer", text_value(L"abc"));
  registry.put(L"ProxyOverride", std::nullopt);
  auto opened = open_internet_settings();
  ASSERT_TRUE(opened.key) << opened.error;
  auto& key = *opened.key;

  std::uint32_t size = 0;
  EXPECT_EQ(key.value_size("ProxyServer", size), 0U);
  // Three letters and the closing NUL, at 2 bytes each.
  EXPECT_EQ(size, 8U);
  std::array<std::byte, 4> small{};
  // The buffer of 4 bytes is too small for 8, so the call fails and reports the needed size, from
  // which a caller can retry.
  EXPECT_EQ(key.read_value("ProxyServer", small, size), kErrorMoreData);
  EXPECT_EQ(size, 8U) << "the size it needs";
  EXPECT_EQ(key.value_size("ProxyOverride", size), kErrorNotFound);
  EXPECT_EQ(key.read_value("ProxyOverride", small, size), kErrorNotFound);
  EXPECT_EQ(key.delete_value("ProxyOverride"), kErrorNotFound);

  // The remaining three bytes are zero, which makes this the number 2 with its lowest byte first.
  const std::array<std::byte, 4> two{std::byte{2}};
  EXPECT_EQ(key.write_value("ProxyEnable", kValueTypeNumber, two), 0U);
  EXPECT_EQ(registry.get(L"ProxyEnable"), number_value(2));
  EXPECT_EQ(key.delete_value("ProxyEnable"), 0U);
  EXPECT_EQ(registry.get(L"ProxyEnable"), std::nullopt);
}

// What WinINet in this process takes the proxy to be.
std::optional<std::wstring> wininet_proxy() {
  // Both options are filled by a single query: `list` points into this array, so the array has to
  // outlive the call.
  std::array<INTERNET_PER_CONN_OPTIONW, 2> options{};
  options[0].dwOption = INTERNET_PER_CONN_FLAGS;
  options[1].dwOption = INTERNET_PER_CONN_PROXY_SERVER;
  INTERNET_PER_CONN_OPTION_LISTW list{};
  list.dwSize = sizeof(list);
  list.dwOptionCount = static_cast<DWORD>(options.size());
  list.pOptions = options.data();
  DWORD size = sizeof(list);
  if (!::InternetQueryOptionW(nullptr, INTERNET_OPTION_PER_CONNECTION_OPTION, &list, &size)) {
    throw std::runtime_error("WinINet gave no proxy settings: " + std::to_string(::GetLastError()));
  }
  std::optional<std::wstring> server;
  // The flag decides, because a server can stay configured while the proxy is off; such a server
  // counts as none. The null test is needed because a wide string cannot be made from a null
  // pointer.
  if ((options[0].Value.dwValue & PROXY_TYPE_PROXY) != 0 && options[1].Value.pszValue != nullptr) {
    // This copies the text, which must happen before GlobalFree releases the string that WinINet
    // allocated for the caller.
    server = options[1].Value.pszValue;
  }
  ::GlobalFree(options[1].Value.pszValue);
  return server;
}

TEST_F(WindowsInternetSettings, WinInetFollowsTheSettingsAfterTheNotices) {
  // With both values removed and the notice sent, the test starts from no proxy whatever the user
  // had configured.
  registry.put(L"ProxyEnable", std::nullopt);
  registry.put(L"ProxyServer", std::nullopt);
  proxy::notify_proxy_change();
  ASSERT_EQ(wininet_proxy(), std::nullopt);

  auto snapshot = proxy::set_system_proxy("127.0.0.1:10809");
  ASSERT_TRUE(snapshot.ok()) << snapshot.error();
  // The test sends no notice between the two calls, so set_system_proxy itself must have made
  // WinINet read the new values; the same holds for the restore below.
  EXPECT_EQ(wininet_proxy(), L"127.0.0.1:10809");
  ASSERT_TRUE(proxy::restore_system_proxy(snapshot.value()).ok());
  EXPECT_EQ(wininet_proxy(), std::nullopt);
}

TEST(WindowsInternetOptions, SystemAnswersToTheNoticesAreKnown) {
  // The program ignores both answers; Wine refuses the refresh without a handle.
  EXPECT_TRUE(::InternetSetOptionW(nullptr, INTERNET_OPTION_SETTINGS_CHANGED, nullptr, 0));
  BOOL refreshed = ::InternetSetOptionW(nullptr, INTERNET_OPTION_REFRESH, nullptr, 0);
  // The last error means something just after a failure, so a success is recorded as 0 and not as
  // whatever code was left behind.
  DWORD error = refreshed ? 0 : ::GetLastError();
  EXPECT_EQ(refreshed, testing::windows_or_wine(TRUE, FALSE));
  EXPECT_EQ(error, testing::windows_or_wine<DWORD>(0, ERROR_INTERNET_INCORRECT_HANDLE_TYPE));
  static_assert(ERROR_INTERNET_INCORRECT_HANDLE_TYPE == 12018);
}

}  // namespace
}  // namespace halvicor::platform
