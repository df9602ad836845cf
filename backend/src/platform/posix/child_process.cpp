/*
 * Starts a program with posix_spawn and follows it by its process id until it is reaped. start()
 * makes the three standard streams, gives the child one end of each and keeps the pipes' other
 * ends for the caller. terminate() sends SIGKILL and records the code to report; wait() reaps the
 * child and stores its exit code. Once that code is stored, the id is no longer signalled or
 * waited for, since the system may give it to another process.
 */
#include "platform/child_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/system_error_text.hpp"

extern char** environ;

namespace halvicor::platform {
namespace {

template <class T>
Result<T> last_error() {
  return Result<T>::failure(last_system_error_text());
}

template <class T>
Result<T> error_code(int code) {
  return Result<T>::failure(system_error_text(static_cast<std::uint32_t>(code)));
}

// The child's end of one standard stream, and the program's end when it is a pipe.
struct StreamEnds {
  PipeEnd child;
  PipeEnd parent;
};

// `child_reads` picks the pipe end the child gets: the read end for its input, the write end for
// its output and error. The null device leaves the parent's end empty.
Result<StreamEnds> make_stream(ChildStream kind, bool child_reads) {
  if (kind == ChildStream::null_device) {
    int fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (fd < 0) return last_error<StreamEnds>();
    return StreamEnds{PipeEnd(fd), PipeEnd()};
  }
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return last_error<StreamEnds>();
  PipeEnd read_end(fds[0]);
  PipeEnd write_end(fds[1]);
  if (child_reads) return StreamEnds{std::move(read_end), std::move(write_end)};
  return StreamEnds{std::move(write_end), std::move(read_end)};
}

class SpawnPlan {
 public:
  SpawnPlan() {
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawnattr_init(&attributes);
  }
  SpawnPlan(const SpawnPlan&) = delete;
  SpawnPlan& operator=(const SpawnPlan&) = delete;
  ~SpawnPlan() {
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attributes);
  }

  posix_spawn_file_actions_t actions{};
  posix_spawnattr_t attributes{};
};

// Turns a wait status into one number: the exit status, or 128 plus the signal, so SIGTERM (15)
// gives 143. A SIGKILL after terminate() gives the code passed there instead of 137.
std::uint32_t exit_code_from(int status, std::optional<std::uint32_t> terminated_with) {
  if (WIFEXITED(status)) return static_cast<std::uint32_t>(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) {
    if (WTERMSIG(status) == SIGKILL && terminated_with) return *terminated_with;
    return 128U + static_cast<std::uint32_t>(WTERMSIG(status));
  }
  return 0;
}

}  // namespace

// Returns after one successful read, which may fill only part of the buffer; for a non-empty
// buffer, 0 means the end of the stream.
Result<std::size_t> PipeEnd::read(std::span<char> buffer) {
  for (;;) {
    auto count = ::read(static_cast<int>(native_), buffer.data(), buffer.size());
    if (count >= 0) return static_cast<std::size_t>(count);
    if (errno != EINTR) return last_error<std::size_t>();
  }
}

// A pipe may take only part of the bytes, so the loop goes on with the rest.
Result<Unit> PipeEnd::write_all(std::string_view bytes) {
  while (!bytes.empty()) {
    auto written = ::write(static_cast<int>(native_), bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return last_error<Unit>();
    }
    if (written == 0) return Result<Unit>::failure("failed to write whole buffer");
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return Unit{};
}

void PipeEnd::close() noexcept {
  // kClosed is stored before the close, so a second call cannot close a descriptor number that has
  // since been reused.
  if (native_ != kClosed) ::close(static_cast<int>(std::exchange(native_, kClosed)));
}

Result<ChildProcess> ChildProcess::start(const std::filesystem::path& program,
                                         const std::vector<std::string>& arguments, ChildStreams streams) {
  auto in = make_stream(streams.input, true);
  if (!in.ok()) return Result<ChildProcess>::failure(in.error());
  auto out = make_stream(streams.output, false);
  if (!out.ok()) return Result<ChildProcess>::failure(out.error());
  auto err = make_stream(streams.error, false);
  if (!err.ok()) return Result<ChildProcess>::failure(err.error());

  SpawnPlan plan;
  // The index is the descriptor the child sees: 0 input, 1 output, 2 error. The copies made by
  // dup2 do not inherit close-on-exec, so they survive into the new program.
  const PipeEnd* child_ends[] = {&in.value().child, &out.value().child, &err.value().child};
  for (int stream = 0; stream < 3; ++stream) {
    ::posix_spawn_file_actions_adddup2(&plan.actions, static_cast<int>(child_ends[stream]->native()), stream);
  }
  // Descriptors opened elsewhere in the program without close-on-exec must not
  // reach the child either.
  ::posix_spawn_file_actions_addclosefrom_np(&plan.actions, 3);
  // The program ignores SIGPIPE; the child starts with the default action.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigset_t no_mask;
  sigemptyset(&no_mask);
  ::posix_spawnattr_setsigdefault(&plan.attributes, &defaults);
  ::posix_spawnattr_setsigmask(&plan.attributes, &no_mask);
  ::posix_spawnattr_setflags(&plan.attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::vector<std::string> argv_text;
  argv_text.reserve(arguments.size() + 1);
  argv_text.push_back(program.native());
  argv_text.insert(argv_text.end(), arguments.begin(), arguments.end());
  // These pointers reach into argv_text, which must be complete before they are taken and stay
  // alive until the spawn.
  std::vector<char*> argv;
  for (auto& text : argv_text) argv.push_back(text.data());
  argv.push_back(nullptr);

  pid_t pid = 0;
  int failed = ::posix_spawn(&pid, program.c_str(), &plan.actions, &plan.attributes, argv.data(), environ);
  // posix_spawn returns its error code, so errno is not consulted here.
  if (failed != 0) return error_code<ChildProcess>(failed);

  ChildProcess child;
  child.process_ = pid;
  child.id_ = static_cast<std::uint32_t>(pid);
  child.input = std::move(in.value().parent);
  child.output = std::move(out.value().parent);
  child.error = std::move(err.value().parent);
  return child;
}

Result<bool> ChildProcess::has_exited() {
  if (exit_code_) return true;
  // Zeroed because waitid with WNOHANG also succeeds while the child runs; si_pid then stays 0.
  siginfo_t info{};
  // WNOWAIT leaves the child unreaped: its id stays reserved for it.
  if (::waitid(P_PID, static_cast<id_t>(process_), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
    return last_error<bool>();
  }
  return info.si_pid != 0;
}

Result<Unit> ChildProcess::terminate(std::uint32_t exit_code) {
  if (exit_code_) return Unit{};
  // Until wait() reaps it, the id belongs to this child, even once it has ended.
  if (::kill(static_cast<pid_t>(process_), SIGKILL) != 0) return last_error<Unit>();
  // A child that had already exited by itself still reports its own status in wait().
  terminated_with_ = exit_code;
  return Unit{};
}

Result<std::uint32_t> ChildProcess::wait() {
  if (exit_code_) return *exit_code_;
  int status = 0;
  for (;;) {
    if (::waitpid(static_cast<pid_t>(process_), &status, 0) >= 0) break;
    if (errno != EINTR) return last_error<std::uint32_t>();
  }
  exit_code_ = exit_code_from(status, terminated_with_);
  return *exit_code_;
}

// Does not block: a child that has ended is reaped, one still running is left to run.
void ChildProcess::release() noexcept {
  input.close();
  output.close();
  error.close();
  if (process_ != kNone && !exit_code_) {
    int status = 0;
    (void)::waitpid(static_cast<pid_t>(process_), &status, WNOHANG);
  }
  process_ = kNone;
}

std::filesystem::path executable_file_name(std::string_view stem) { return std::filesystem::path(stem); }

}  // namespace halvicor::platform
