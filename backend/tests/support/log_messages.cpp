/*
 * Reads the log file back as bare messages and polls for conditions that come true later. Each
 * call reads the file afresh, so a condition given to eventually can look for a line not yet
 * written.
 */
#include "support/log_messages.hpp"

#include <sstream>
#include <thread>

#include "log/core_log.hpp"
#include "support/temp_folder.hpp"

namespace halvicor::testing {

std::vector<std::string> log_messages() {
  std::istringstream text(read_file(core_log_path()));
  std::vector<std::string> messages;
  std::string line;
  while (std::getline(text, line)) {
    // "{timestamp} [{pid}] {message}"
    auto pid_end = line.find("] ");
    // Cuts at the first "] ", so "T [42] a] b" gives "a] b"; a line without that mark is kept
    // whole.
    messages.push_back(pid_end == std::string::npos ? line : line.substr(pid_end + 2));
  }
  return messages;
}

std::vector<std::string> log_messages_starting(const std::string& prefix) {
  std::vector<std::string> matching;
  for (auto& message : log_messages()) {
    if (message.starts_with(prefix)) matching.push_back(std::move(message));
  }
  return matching;
}

bool eventually(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    // Tested after the condition, so even a zero limit checks it once.
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace halvicor::testing
