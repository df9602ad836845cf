#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace halvicor::platform {

// One end of an anonymous pipe to or from a child, closed when released.
class PipeEnd {
 public:
  PipeEnd() noexcept = default;
  explicit PipeEnd(std::intptr_t native) noexcept : native_(native) {}
  PipeEnd(const PipeEnd&) = delete;
  PipeEnd& operator=(const PipeEnd&) = delete;
  PipeEnd(PipeEnd&& other) noexcept;
  PipeEnd& operator=(PipeEnd&& other) noexcept;
  ~PipeEnd() { close(); }

  [[nodiscard]] bool is_open() const noexcept { return native_ != kClosed; }
  // The descriptor (POSIX) or handle (Windows), still owned by this object.
  [[nodiscard]] std::intptr_t native() const noexcept { return native_; }

  // Up to buffer.size() bytes; 0 at the end of the stream.
  Result<std::size_t> read(std::span<char> buffer);
  // All of `bytes`, retrying interrupted writes; a write that takes nothing fails.
  Result<Unit> write_all(std::string_view bytes);
  void close() noexcept;

 private:
  static constexpr std::intptr_t kClosed = -1;
  std::intptr_t native_ = kClosed;
};

enum class ChildStream { pipe, null_device };

struct ChildStreams {
  ChildStream input = ChildStream::pipe;
  ChildStream output = ChildStream::pipe;
  ChildStream error = ChildStream::pipe;
};

// A child process started without a console window, with the environment and
// working folder of the program. The child gets only its three standard streams:
// no other handle or descriptor of the program reaches it. The object keeps the
// system's hold on the process until it has been waited for, so terminating it
// can never reach another process that later got the same id.
class ChildProcess {
 public:
  ChildProcess() noexcept = default;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  // Closes what is still held. Never terminates or waits for a running child;
  // one that has ended is reaped.
  ~ChildProcess();

  // `program` is started as it is named, without a search of PATH.
  static Result<ChildProcess> start(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                                    ChildStreams streams = {});

  [[nodiscard]] bool valid() const noexcept { return process_ != kNone; }
  [[nodiscard]] std::uint32_t id() const noexcept { return id_; }

  // Ends held by the program for the streams started as pipes.
  PipeEnd input;
  PipeEnd output;
  PipeEnd error;

  // Without waiting: whether the process has ended.
  Result<bool> has_exited();
  // Ends the process so that it reports `exit_code`. A process that has already
  // ended counts as success.
  Result<Unit> terminate(std::uint32_t exit_code);
  // Waits without a time limit; the exit code. A process ended by a signal that
  // terminate() did not send reports 128 plus the signal's number.
  Result<std::uint32_t> wait();

 private:
  static constexpr std::intptr_t kNone = -1;
  void release() noexcept;

  std::intptr_t process_ = kNone;  // process id (POSIX) or process handle (Windows)
  std::intptr_t thread_ = kNone;   // main-thread handle (Windows)
  std::uint32_t id_ = 0;
  std::optional<std::uint32_t> exit_code_;        // once waited for
  std::optional<std::uint32_t> terminated_with_;  // what terminate() asked for
};

// The file name of an executable called `stem` on this system ("xray.exe" on Windows).
std::filesystem::path executable_file_name(std::string_view stem);

}  // namespace halvicor::platform
