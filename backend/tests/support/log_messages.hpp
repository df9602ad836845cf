#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace halvicor::testing {

// The messages of the log file in the temporary folder, without time and process id.
std::vector<std::string> log_messages();

// The messages that begin with `prefix`.
std::vector<std::string> log_messages_starting(const std::string& prefix);

// Polls `done` every 10 ms; false when it did not hold within `limit`, which
// only ends a test that hangs.
bool eventually(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(60));

}  // namespace halvicor::testing
