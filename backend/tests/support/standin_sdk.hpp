#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/env_overrides.hpp"
#include "support/log_messages.hpp"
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
class QuietSdkSearch : public EnvOverrides {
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
  EnvOverrides env_;
};

// A log file, a call journal and script variables of the test's own.
class SdkCallTest : public ::testing::Test {
 protected:
  TempFolder folder;
  SdkJournal journal{folder.path() / "sdk-journal.jsonl"};
  EnvOverrides script;

  // The messages the program logged so far that begin with `prefix`.
  [[nodiscard]] static std::vector<std::string> logged(const std::string& prefix = "") {
    return log_messages_starting(prefix);
  }
};

}  // namespace halvicor::testing
