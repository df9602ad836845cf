#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "base/shared_loop.hpp"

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

// Every running process in the system's order, with what the system's list
// itself carries: the id and, where the list has it, the name. Opens no
// process. Fails only when the list itself cannot be taken or read, with one
// of the texts above.
Result<std::vector<SnapshotProcess>> list_running_processes();

// Completes one listed process from the process itself: the executable's path
// where it can be opened and queried, and the name where the list left it out.
// A process that has ended since keeps what the list gave it. Safe to call for
// different processes on several threads at once.
void query_process(SnapshotProcess& process);

// The list with every process queried. The queries, one per process and most
// of the cost, are shared in slices with up to a few tasks handed to `helpers`
// (none: all on the calling thread).
Result<std::vector<SnapshotProcess>> snapshot_processes(const PostTask& helpers = {});

}  // namespace halvicor::platform
