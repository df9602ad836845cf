#include "platform/exit_requests.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/system_error_text.hpp"

namespace halvicor::platform {
namespace {

struct Watched {
  int number;
  const char* name;
};
constexpr std::array<Watched, 3> kWatched{{{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}}};

// A byte that no watched signal's number is: the watch is ending.
constexpr unsigned char kStop = 0;

// The handler may only do what is safe inside a signal handler: it writes the
// signal's number into a pipe that the watch's thread reads. The pipe lives as
// long as the process, so a handler that runs late never writes into a
// descriptor number that meanwhile names something else.
struct SignalPipe {
  int read_end = -1;
  int write_end = -1;
  int error = 0;
};

std::atomic<int> g_write_end{-1};
static_assert(std::atomic<int>::is_always_lock_free);

const SignalPipe& signal_pipe() {
  static const SignalPipe pipe = [] {
    SignalPipe made;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
      made.error = errno;
      return made;
    }
    // A full pipe drops the byte: the requests already in it are enough.
    ::fcntl(ends[1], F_SETFL, O_NONBLOCK);
    made.read_end = ends[0];
    made.write_end = ends[1];
    g_write_end.store(ends[1]);
    return made;
  }();
  return pipe;
}

extern "C" void on_exit_signal(int number) {
  const int saved = errno;
  const auto byte = static_cast<unsigned char>(number);
  const int fd = g_write_end.load(std::memory_order_relaxed);
  // A byte that cannot be written is a request that is lost; nothing else can be done here.
  if (fd >= 0 && ::write(fd, &byte, 1) != 1) errno = saved;
  errno = saved;
}

// The write end does not block, for the handler's sake: a full pipe is waited
// out here, since the reader that empties it must see the stop before its
// watch is freed.
bool write_stop(int fd) {
  for (;;) {
    if (::write(fd, &kStop, 1) == 1) return true;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      pollfd writable{fd, POLLOUT, 0};
      ::poll(&writable, 1, -1);
      continue;
    }
    if (errno != EINTR) return false;
  }
}

}  // namespace

struct ExitRequestWatch::Parts {
  Handler on_request;
  // The dispositions the watch replaced, put back when it ends.
  std::vector<std::pair<int, struct sigaction>> replaced;
  std::thread reader;
};

ExitRequestWatch::ExitRequestWatch(std::unique_ptr<Parts> parts) noexcept : parts_(std::move(parts)) {}

ExitRequestWatch::~ExitRequestWatch() {
  for (const auto& [number, previous] : parts_->replaced) ::sigaction(number, &previous, nullptr);
  // Requests that came before the handlers went are read before the stop.
  if (parts_->reader.joinable()) {
    if (write_stop(signal_pipe().write_end)) {
      parts_->reader.join();
    } else {
      parts_->reader.detach();
    }
  }
}

Result<std::unique_ptr<ExitRequestWatch>> ExitRequestWatch::start(Handler on_request) {
  const SignalPipe& pipe = signal_pipe();
  if (pipe.read_end < 0) return Result<std::unique_ptr<ExitRequestWatch>>::failure(system_error_text(pipe.error));

  auto parts = std::make_unique<Parts>();
  parts->on_request = std::move(on_request);
  parts->reader = std::thread([parts = parts.get(), fd = pipe.read_end] {
    for (;;) {
      unsigned char byte = kStop;
      const auto got = ::read(fd, &byte, 1);
      if (got < 0 && errno == EINTR) continue;
      if (got != 1 || byte == kStop) return;
      for (const auto& watched : kWatched) {
        if (watched.number == byte) parts->on_request(ExitRequest{watched.name, 128 + watched.number});
      }
    }
  });
  auto watch = std::make_unique<ExitRequestWatch>(std::move(parts));

  for (const auto& watched : kWatched) {
    struct sigaction previous {};
    if (::sigaction(watched.number, nullptr, &previous) != 0) {
      return Result<std::unique_ptr<ExitRequestWatch>>::failure(last_system_error_text());
    }
    if (previous.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = on_exit_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (::sigaction(watched.number, &action, nullptr) != 0) {
      return Result<std::unique_ptr<ExitRequestWatch>>::failure(last_system_error_text());
    }
    watch->parts_->replaced.emplace_back(watched.number, previous);
  }
  return watch;
}

}  // namespace halvicor::platform
