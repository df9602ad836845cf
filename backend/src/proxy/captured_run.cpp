/*
 * Runs a child program under a time limit and collects its standard output. A detached thread
 * drains the pipe into a sink it shares with run_captured, which waits for the stream to end and
 * then for the process to exit, both against one deadline. If either is late the child is killed.
 * The output and any read error count only for a run that was not killed.
 */
#include "proxy/captured_run.hpp"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "app/guarded_thread.hpp"
#include "platform/child_process.hpp"

namespace halvicor::proxy {
namespace {

constexpr std::uint32_t kKilledExitCode = 1;
constexpr auto kExitPoll = std::chrono::milliseconds(10);

// What the reader thread hands over once the stream has ended. It is shared so
// that a reader held up past the limit (a grandchild keeping the pipe open) can
// be left behind safely.
struct OutputSink {
  std::mutex mutex;
  std::condition_variable ended;
  std::string text;
  std::optional<std::string> read_error;
  bool done = false;
};

void read_all(platform::PipeEnd pipe, const std::shared_ptr<OutputSink>& sink) {
  std::string text;
  std::optional<std::string> failure;
  char buffer[8192];
  for (;;) {
    auto count = pipe.read(buffer);
    if (!count.ok()) {
      failure = count.error();
      break;
    }
    if (count.value() == 0) break;
    text.append(buffer, count.value());
  }
  {
    // The text is gathered in a local and moved in here, so the lock is not held during a read
    // that may block.
    std::lock_guard lock(sink->mutex);
    sink->text = std::move(text);
    sink->read_error = std::move(failure);
    sink->done = true;
  }
  sink->ended.notify_all();
}

// Looks before it checks the clock, so a child gets one look even when the deadline has passed. A
// failed look counts as ended, and the caller goes on to wait for the child.
bool ended_by(platform::ChildProcess& child, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    auto exited = child.has_exited();
    if (!exited.ok() || exited.value()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kExitPoll);
  }
}

}  // namespace

Result<CapturedRun> run_captured(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                                 std::chrono::milliseconds limit) {
  using platform::ChildStream;
  auto started = platform::ChildProcess::start(program, arguments,
                                               {ChildStream::null_device, ChildStream::pipe, ChildStream::null_device});
  if (!started.ok()) return Result<CapturedRun>::failure(started.error());
  auto& child = started.value();
  const auto deadline = std::chrono::steady_clock::now() + limit;

  auto sink = std::make_shared<OutputSink>();
  start_guarded_thread([pipe = std::move(child.output), sink]() mutable { read_all(std::move(pipe), sink); }).detach();

  CapturedRun run;
  bool output_ended = false;
  {
    std::unique_lock lock(sink->mutex);
    // The test of done covers a reader that finished before this wait began.
    output_ended = sink->ended.wait_until(lock, deadline, [&] { return sink->done; });
  }
  // A child can close its output and keep running, so the end of the stream does not prove its
  // exit. With a limit of 5 s and output that ends after 3 s, 2 s remain for the exit.
  if (!output_ended || !ended_by(child, deadline)) {
    run.killed = true;
    (void)child.terminate(kKilledExitCode);
  }
  auto status = child.wait();
  if (!status.ok()) return Result<CapturedRun>::failure(status.error());
  run.exit_code = status.value();

  if (run.killed) return run;  // its output is of no use and is not waited for
  std::lock_guard lock(sink->mutex);
  if (sink->read_error) return Result<CapturedRun>::failure(*sink->read_error);
  run.output = std::move(sink->text);
  return run;
}

}  // namespace halvicor::proxy
