#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"

namespace halvicor::platform {

// One process as the system lists it: its executable's file name and, where
// the process could be opened and queried, the executable's full path (UTF-8,
// invalid sequences replaced by U+FFFD).
struct SnapshotProcess {
  std::uint32_t pid = 0;
  std::string name;
  std::optional<std::string> path;
};

inline constexpr std::string_view kSnapshotFailedText = "could not snapshot the process list";
inline constexpr std::string_view kSnapshotUnreadableText = "could not read the process list";

// Every running process in the system's order. Fails only when the list itself
// cannot be taken or read, with one of the texts above; a process that cannot be
// queried is listed without a path.
Result<std::vector<SnapshotProcess>> snapshot_processes();

}  // namespace halvicor::platform
