/*
 * Moves ownership of pipe ends and child processes between objects. Each move takes the source's
 * values and leaves its empty markers behind, so one object at a time closes or releases a given
 * handle. Assignment first lets go of what the target held.
 */
#include "platform/child_process.hpp"

#include <utility>

namespace halvicor::platform {

PipeEnd::PipeEnd(PipeEnd&& other) noexcept : native_(std::exchange(other.native_, kClosed)) {}

PipeEnd& PipeEnd::operator=(PipeEnd&& other) noexcept {
  // Without this check, assigning an object to itself would close its own pipe.
  if (this != &other) {
    close();
    native_ = std::exchange(other.native_, kClosed);
  }
  return *this;
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : input(std::move(other.input)),
      output(std::move(other.output)),
      error(std::move(other.error)),
      process_(std::exchange(other.process_, kNone)),
      thread_(std::exchange(other.thread_, kNone)),
      id_(std::exchange(other.id_, 0)),
      exit_code_(std::exchange(other.exit_code_, std::nullopt)),
      terminated_with_(std::exchange(other.terminated_with_, std::nullopt)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    // Must come before the members are overwritten, or the old process's handles would be lost.
    release();
    input = std::move(other.input);
    output = std::move(other.output);
    error = std::move(other.error);
    process_ = std::exchange(other.process_, kNone);
    thread_ = std::exchange(other.thread_, kNone);
    id_ = std::exchange(other.id_, 0);
    // Moving from an optional would leave it engaged; the exchange empties it, so the source keeps
    // no exit code.
    exit_code_ = std::exchange(other.exit_code_, std::nullopt);
    terminated_with_ = std::exchange(other.terminated_with_, std::nullopt);
  }
  return *this;
}

ChildProcess::~ChildProcess() { release(); }

}  // namespace halvicor::platform
