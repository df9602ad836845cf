/*
 * Runs real /bin/sh children through ChildProcess and checks which descriptors they get, what exit
 * code each kind of ending gives, and when a process id goes back to the system. The id tests ask
 * clone3 for a process with a chosen id, which shows whether an ended child still occupies it. The
 * fixture calls prepare_process() before each test starts a child.
 */
#include "platform/child_process.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/sched.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/process_info.hpp"

namespace halvicor::platform {
namespace {

// Throws when the start fails, which gtest reports as a failure of the running test, so the
// callers can use the child without a check of their own.
ChildProcess start_shell(const std::string& script, ChildStreams streams = {}) {
  auto started = ChildProcess::start("/bin/sh", {"-c", script}, streams);
  if (!started.ok()) throw std::runtime_error(started.error());
  return std::move(started.value());
}

// A count of 0 is the end of the stream, which comes once no process holds the write end any more.
// A read error also ends the loop and gives what has arrived so far.
std::string read_all(PipeEnd& pipe) {
  std::string text;
  char buffer[4096];
  for (;;) {
    auto count = pipe.read(buffer);
    if (!count.ok() || count.value() == 0) return text;
    text.append(buffer, count.value());
  }
}

// A process that only waits to be killed, created with exactly `pid` as its id.
// Answers -errno when the system refuses.
long create_process_with_id(pid_t pid) {
  clone_args args{};
  // set_tid points to an array of ids, one per pid namespace level; a size of 1 sets the id in the
  // current one only. SIGCHLD as the exit signal lets a plain waitpid reap the process.
  args.set_tid = reinterpret_cast<std::uintptr_t>(&pid);
  args.set_tid_size = 1;
  args.exit_signal = SIGCHLD;
  long created = ::syscall(SYS_clone3, &args, sizeof(args));
  if (created == 0) {
    // The new process goes on from here in a copy of the test program, so it must not return into
    // the test. pause() comes back after a handled signal, hence the loop.
    for (;;) ::pause();
  }
  return created < 0 ? -errno : created;
}

bool still_running(pid_t pid) {
  int status = 0;
  // With WNOHANG, 0 means the child exists and has not ended. An ended child gives its id and is
  // reaped by this call, and one that is already reaped gives -1, so both count as not running.
  return ::waitpid(pid, &status, WNOHANG) == 0;
}

// Polls every 10 ms; a minute only ends a test whose child never ends.
void wait_until_ended(ChildProcess& child) {
  for (int i = 0; i < 6000; ++i) {
    auto exited = child.has_exited();
    ASSERT_TRUE(exited.ok()) << exited.error();
    if (exited.value()) return;
    ::usleep(10'000);
  }
  FAIL() << "the child did not end";
}

class ChildProcessTest : public ::testing::Test {
 protected:
  void SetUp() override { prepare_process(); }
};

TEST_F(ChildProcessTest, PassesOnlyItsStandardStreams) {
  int plain_file = ::open("/dev/null", O_RDONLY);  // without close-on-exec, as some library might
  int plain_pipe[2];
  ASSERT_EQ(::pipe(plain_pipe), 0);
  std::string numbers =
      std::to_string(plain_file) + " " + std::to_string(plain_pipe[0]) + " " + std::to_string(plain_pipe[1]);
  // The shell copies its input until it ends, then looks for each number among its own
  // descriptors. One that was inherited prints a line and breaks the comparison of the output
  // below.
  auto child = start_shell("cat; for n in " + numbers +
                           "; do [ -e /proc/$$/fd/$n ] && echo leaked $n; done; "
                           "echo done >&2");
  ASSERT_TRUE(child.input.write_all("echoed\n").ok());
  // cat ends only when the write end is closed; without this the read below would wait forever.
  child.input.close();
  EXPECT_EQ(read_all(child.output), "echoed\n");
  EXPECT_EQ(read_all(child.error), "done\n");
  EXPECT_EQ(child.wait().value(), 0U);
  ::close(plain_file);
  ::close(plain_pipe[0]);
  ::close(plain_pipe[1]);
}

TEST_F(ChildProcessTest, NullDeviceStreamsLeaveNoPipes) {
  // The streams are listed as input, output, error, so only the output is a pipe here.
  auto child =
      start_shell("echo hidden; exit 4", {ChildStream::null_device, ChildStream::pipe, ChildStream::null_device});
  EXPECT_FALSE(child.input.is_open());
  EXPECT_FALSE(child.error.is_open());
  EXPECT_EQ(read_all(child.output), "hidden\n");
  EXPECT_EQ(child.wait().value(), 4U);
}

TEST_F(ChildProcessTest, ExitCodes) {
  struct Case {
    const char* name;
    const char* script;
    bool terminate_first;
    std::uint32_t expected;
  };
  // terminate(1) gives the 1 it was passed, while a shell that signals itself with SIGTERM (15)
  // gives 128 + 15 = 143.
  const Case cases[] = {
      {"own exit code", "exit 7", false, 7},
      {"terminated: the code asked for", "sleep 30", true, 1},
      {"ended by another signal: 128 + its number", "kill -TERM $$", false, 128 + SIGTERM},
  };
  for (const auto& c : cases) {
    auto child = start_shell(c.script);
    if (c.terminate_first) {
      EXPECT_TRUE(child.terminate(1).ok()) << c.name;
    }
    auto code = child.wait();
    ASSERT_TRUE(code.ok()) << c.name << ": " << code.error();
    EXPECT_EQ(code.value(), c.expected) << c.name;
  }
}

TEST_F(ChildProcessTest, TerminatingAChildThatEndedByItselfKeepsItsCode) {
  auto child = start_shell("exit 3");
  // The child must have ended before terminate(1), or the kill could come first and the code would
  // not be 3.
  wait_until_ended(child);
  EXPECT_TRUE(child.terminate(1).ok());
  EXPECT_EQ(child.wait().value(), 3U);
  EXPECT_TRUE(child.terminate(1).ok());  // after the wait too
}

TEST_F(ChildProcessTest, AStartThatFailsSaysWhy) {
  auto started = ChildProcess::start("/nonexistent/xray", {"run"});
  ASSERT_FALSE(started.ok());
  EXPECT_EQ(started.error(), "No such file or directory (os error 2)");
}

TEST_F(ChildProcessTest, AnEndedChildKeepsItsIdUntilWaitedFor) {
  auto child = start_shell("exit 0");
  auto pid = static_cast<pid_t>(child.id());
  wait_until_ended(child);
  // The child has ended but wait() has not run, so it should still hold its id, and the kernel
  // then refuses a second process with that id with EEXIST.
  long taken = create_process_with_id(pid);
  if (taken == -EPERM) FAIL() << "this test needs root: it creates a process with a chosen id (clone3 set_tid)";
  EXPECT_EQ(taken, -EEXIST) << "the ended child's id was free for another process";
  // A process was created after all; it only pauses, so it has to be killed and reaped here or it
  // would stay behind.
  if (taken > 0) {
    ::kill(static_cast<pid_t>(taken), SIGKILL);
    ::waitpid(static_cast<pid_t>(taken), nullptr, 0);
  }
}

TEST_F(ChildProcessTest, AReusedIdIsNeverSignalled) {
  pid_t reused = 0;
  {
    auto child = start_shell("exit 0");
    reused = static_cast<pid_t>(child.id());
    // Waiting reaps the child and frees its id, so the stranger can take the id only after this.
    ASSERT_EQ(child.wait().value(), 0U);
    long stranger = create_process_with_id(reused);
    if (stranger == -EPERM) FAIL() << "this test needs root: it creates a process with a chosen id (clone3 set_tid)";
    ASSERT_EQ(stranger, reused) << std::strerror(static_cast<int>(-stranger));
    // The id now names the stranger, so these three calls must answer from what the first wait
    // learnt and not ask the system about the id again.
    EXPECT_TRUE(child.terminate(1).ok());
    auto exited = child.has_exited();
    EXPECT_TRUE(exited.ok() && exited.value());
    EXPECT_EQ(child.wait().value(), 0U);
  }  // and released
  EXPECT_TRUE(still_running(reused)) << "the process that got the old id was signalled or reaped";
  ::kill(reused, SIGKILL);
  ::waitpid(reused, nullptr, 0);
}

TEST_F(ChildProcessTest, ReleasingAnEndedChildReapsIt) {
  pid_t pid = 0;
  {
    auto child = start_shell("exit 0");
    pid = static_cast<pid_t>(child.id());
    wait_until_ended(child);
  }
  // Leaving the block destroyed the child object. ECHILD now says that this process has no such
  // child left to reap; clearing errno first rules out an older value.
  errno = 0;
  EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

}  // namespace
}  // namespace halvicor::platform
