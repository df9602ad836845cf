#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/log_messages.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_folder.hpp"
#include "tunnel/sdk_library.hpp"

namespace halvicor::testing {

// The stand-in SDK beside the test program, or one of its variants
// ("unversioned", "version-2.4.22.0", "missing-wgb_start_tunnel", "unloadable", ...).
std::filesystem::path standin_sdk_path(const std::string& variant = "");

// Loads that file for real, as the program does.
tunnel::SdkLibrary load_standin_sdk(const std::string& variant = "");

// Every variable the SDK search reads, unset for the object's life, so that
// nothing of the machine (or the stand-in beside the test program) is found
// unless a test puts it there.
class QuietSdkSearch : public ScopedEnv {
 public:
  QuietSdkSearch();
};

// The stand-in's call journal in a file of the test's own.
class SdkJournal {
 public:
  explicit SdkJournal(const std::filesystem::path& file);
  // Every entry so far, oldest first.
  [[nodiscard]] std::vector<nlohmann::json> entries() const;
  // The "call" names so far.
  [[nodiscard]] std::vector<std::string> calls() const;

 private:
  std::filesystem::path file_;
  ScopedEnv env_;
};

// A log file, a call journal and script variables of the test's own.
class SdkCallTest : public ::testing::Test {
 protected:
  TempFolder folder;
  SdkJournal journal{folder.path() / "sdk-journal.jsonl"};
  ScopedEnv script;

  // The messages the program logged so far that begin with `prefix`.
  [[nodiscard]] std::vector<std::string> logged(std::string_view prefix = "") const {
    std::vector<std::string> out;
    for (auto& message : log_messages(folder.path() / "pelvane-vpn-core.log")) {
      if (message.starts_with(prefix)) out.push_back(std::move(message));
    }
    return out;
  }
};

}  // namespace halvicor::testing
