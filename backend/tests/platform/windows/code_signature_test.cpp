// The trust check on copies of the test child that signing/make-signed-files
// signed before the tests; its test root was added to the Root store then.
#include "platform/code_signature.hpp"

#include <gtest/gtest.h>

#include "platform/process_info.hpp"
#include "support/temp_folder.hpp"
#include "support/wine.hpp"

namespace halvicor::platform {
namespace {

using testing::read_file;
using testing::windows_or_wine;

std::string signed_file(const wchar_t* name) {
  auto path = current_executable_path().parent_path() / L"signing" / name;
  auto bytes = read_file(path);
  if (bytes.empty()) throw std::runtime_error("missing " + path.string());
  return bytes;
}

TEST(WindowsCodeSignature, OnlyAnIntactSignatureChainingToATrustedRootPasses) {
  testing::TempFolder folder;
  struct Case {
    const char* what;
    std::string bytes;
    bool trusted;
  };
  const Case cases[] = {
      {"signed under the trusted test root", signed_file(L"signed.exe"), true},
      {"unsigned", signed_file(L"unsigned.exe"), false},
      {"changed after signing", signed_file(L"tampered.exe"), false},
      // Wine 8 takes a chain of RSA certificates to a root it does not know for trusted.
      {"signed under a root nobody trusts", signed_file(L"stranger.exe"), windows_or_wine(false, true)},
      {"not an image at all", "MZ just text", false},
  };
  for (const auto& c : cases) {
    auto file = HeldFile::create_new(folder.path() / L"wiresock-setup.exe", c.bytes);
    ASSERT_TRUE(file.ok()) << file.error();
    EXPECT_EQ(code_signature_trusted(file.value()), c.trusted) << c.what;
    file.value().remove();
  }
}

}  // namespace
}  // namespace halvicor::platform
