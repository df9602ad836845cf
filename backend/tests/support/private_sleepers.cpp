/*
 * Starts sleeping processes from a private copy of the sleep program and ends them with the
 * object.
 */
#include "support/private_sleepers.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

namespace halvicor::testing {

PrivateSleepers::PrivateSleepers(const std::filesystem::path& folder, const std::string& name, int count)
    : path_(folder / name) {
  // Throws if the file already exists, so each name serves once per folder.
  std::filesystem::copy_file("/bin/sleep", path_);
  std::string program = path_.string();
  std::string seconds = "60";
  char* argv[] = {program.data(), seconds.data(), nullptr};
  for (int i = 0; i < count; ++i) {
    pid_t pid = 0;
    EXPECT_EQ(::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, nullptr), 0);
    pids_.push_back(pid);
  }
}

PrivateSleepers::~PrivateSleepers() {
  // All are killed before the first wait, so no wait lasts out a sleep.
  for (auto pid : pids_) ::kill(pid, SIGKILL);
  for (auto pid : pids_) ::waitpid(pid, nullptr, 0);
}

}  // namespace halvicor::testing
