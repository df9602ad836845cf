// The command-line driver starts like the program: its setup hook loads the
// SDK beside the executable, and sdk_status reports it.
#include <gtest/gtest.h>

#include <cstdio>

#include "support/standin_sdk.hpp"

namespace halvicor::tunnel {
namespace {

using nlohmann::json;

std::vector<json> run_invoke(const std::string& input) {
  const auto program = testing::standin_sdk_path().parent_path() / "halvicor-invoke";
  const auto command = "printf '%s\\n' '" + input + "' | '" + program.string() + "' 2>/dev/null";
  std::vector<json> lines;
  FILE* out = ::popen(command.c_str(), "r");
  if (out == nullptr) return lines;
  std::string text;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, out) != nullptr) {
    text = buffer;
    lines.push_back(json::parse(text));
  }
  ::pclose(out);
  return lines;
}

class InvokeSdkStatusTest : public testing::SdkCallTest {
 protected:
  testing::QuietSdkSearch search;
};

TEST_F(InvokeSdkStatusTest, TheStandInBesideTheProgramIsLoadedAtStart) {
  search.unset("HALVICOR_EXECUTABLE_DIR");
  const auto beside = testing::standin_sdk_path().string();
  auto lines = run_invoke(R"({"cmd":"sdk_status","id":1})");
  ASSERT_EQ(lines.size(), 1U);
  EXPECT_EQ(lines[0], (json{{"id", 1},
                            {"reply",
                             {{"installed", true},
                              {"version", "2.4.22.1"},
                              {"path", beside},
                              {"error", ""},
                              {"outdated", false},
                              {"mock", false},
                              {"installerAvailable", true},
                              {"arch", "x64"}}}}));
  EXPECT_EQ(logged("sdk "), std::vector<std::string>{"sdk loaded from " + beside});
}

TEST_F(InvokeSdkStatusTest, WithoutALibraryTheStartFailureIsReported) {
  auto lines = run_invoke(R"({"cmd":"sdk_status"})");
  ASSERT_EQ(lines.size(), 1U);
  EXPECT_EQ(lines[0]["reply"]["installed"], false);
  EXPECT_EQ(lines[0]["reply"]["error"], "WireSock Secure Connect is not installed (no wgbooster.dll found)");
  EXPECT_EQ(lines[0]["reply"]["outdated"], false);
}

}  // namespace
}  // namespace halvicor::tunnel
