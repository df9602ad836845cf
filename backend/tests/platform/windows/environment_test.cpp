/*
 * Sets one variable of this process to a series of values and compares what environment_path
 * returns, keeping an unset variable (no value) apart from an empty one (an empty path). The
 * variable is deleted at the end, so later tests do not see it.
 */
#include "platform/environment.hpp"

#include <gtest/gtest.h>
#include <windows.h>

namespace halvicor::platform {
namespace {

constexpr wchar_t kName[] = L"HALVICOR_ENVIRONMENT_TEST";

TEST(WindowsEnvironment, ValuesAreTakenAsTheyAreAndInvalidOnesAreNone) {
  struct Case {
    const char* what;
    std::optional<std::wstring> value;
    std::optional<std::filesystem::path> expected;
  };
  const Case cases[] = {
      {"unset", std::nullopt, std::nullopt},
      {"set but empty", L"", std::filesystem::path()},
      {"a folder with a blank", L"C:\\Program Files", L"C:\\Program Files"},
      {"blanks around are kept", L"  wgbooster.dll ", L"  wgbooster.dll "},
      {"outside the ASCII range", L"D:\\\u0641\u0627\u06CC\u0644\\\U0001F600",
       L"D:\\\u0641\u0627\u06CC\u0644\\\U0001F600"},
      {"longer than any path buffer", std::wstring(30'000, L'x'), std::wstring(30'000, L'x')},
      {"a lone surrogate", std::wstring(L"C:\\") + wchar_t(0xD800), std::nullopt},
      {"a low surrogate first", std::wstring{wchar_t(0xDC00), wchar_t(0xD800)}, std::nullopt},
  };
  for (const auto& c : cases) {
    // A null value deletes the variable. Deleting one that does not exist may report failure, as
    // in the first case, so the result counts just when a value is set.
    ASSERT_TRUE(::SetEnvironmentVariableW(kName, c.value ? c.value->c_str() : nullptr) || !c.value) << c.what;
    EXPECT_EQ(environment_path("HALVICOR_ENVIRONMENT_TEST"), c.expected) << c.what;
  }
  ::SetEnvironmentVariableW(kName, nullptr);
}

}  // namespace
}  // namespace halvicor::platform
