#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/result.hpp"

namespace halvicor::proxy {

struct CapturedRun {
  std::uint32_t exit_code = 0;
  std::string output;
  bool killed = false;  // it, or whoever held its output open, had not ended within the limit

  [[nodiscard]] bool succeeded() const noexcept { return !killed && exit_code == 0; }
};

// Runs `program` with standard input and error on the null device, reading its
// standard output whole while it runs, so that a child with much to say never
// blocks on a full pipe. One that has not ended within `limit` is killed and
// waited for; it then reports the kill's exit code. Fails with the system's text
// when it cannot be started or its output cannot be read.
Result<CapturedRun> run_captured(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                                 std::chrono::milliseconds limit);

}  // namespace halvicor::proxy
