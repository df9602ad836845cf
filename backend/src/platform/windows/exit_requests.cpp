#include "platform/exit_requests.hpp"

#include <windows.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <utility>

#include "platform/system_error_text.hpp"

namespace halvicor::platform {
namespace {

// The system calls the console handler on a thread it makes for each event.
// The watch's handler is reached through here, under the mutex, so that a
// watch that ends never has its handler called after it has gone.
std::mutex g_mutex;
std::condition_variable g_watch_ended;
ExitRequestWatch::Handler* g_on_request = nullptr;
std::uint64_t g_watches_ended = 0;

const char* event_name(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
      return "Ctrl+C";
    case CTRL_BREAK_EVENT:
      return "Ctrl+Break";
    case CTRL_CLOSE_EVENT:
      return "console closed";
    case CTRL_LOGOFF_EVENT:
      return "log-off";
    case CTRL_SHUTDOWN_EVENT:
      return "shut-down";
    default:
      return nullptr;
  }
}

BOOL WINAPI on_console_event(DWORD event) {
  const char* name = event_name(event);
  if (name == nullptr) return FALSE;
  std::unique_lock lock(g_mutex);
  if (g_on_request == nullptr) return FALSE;
  const auto watch = g_watches_ended;
  try {
    // The status the system's own handler ends a process with.
    (*g_on_request)(ExitRequest{name, static_cast<int>(STATUS_CONTROL_C_EXIT)});
  } catch (...) {
    return FALSE;
  }
  // Returning lets the system end the process after a close, log-off or
  // shut-down event: the clean-up comes first.
  g_watch_ended.wait(lock, [watch] { return g_watches_ended != watch; });
  return TRUE;
}

}  // namespace

struct ExitRequestWatch::Parts {
  Handler on_request;
};

ExitRequestWatch::ExitRequestWatch(std::unique_ptr<Parts> parts) noexcept : parts_(std::move(parts)) {}

ExitRequestWatch::~ExitRequestWatch() {
  // The handler waiting for this is let go before the handler is removed:
  // removing it waits for handlers that are running to return.
  {
    std::lock_guard lock(g_mutex);
    if (g_on_request == &parts_->on_request) g_on_request = nullptr;
    ++g_watches_ended;
  }
  g_watch_ended.notify_all();
  ::SetConsoleCtrlHandler(on_console_event, FALSE);
}

Result<std::unique_ptr<ExitRequestWatch>> ExitRequestWatch::start(Handler on_request) {
  auto parts = std::make_unique<Parts>();
  parts->on_request = std::move(on_request);
  Handler* handler = &parts->on_request;
  {
    std::lock_guard lock(g_mutex);
    if (g_on_request != nullptr) return Result<std::unique_ptr<ExitRequestWatch>>::failure("a watch already runs");
    g_on_request = handler;
  }
  auto watch = std::make_unique<ExitRequestWatch>(std::move(parts));
  if (::SetConsoleCtrlHandler(on_console_event, TRUE) == 0) {
    return Result<std::unique_ptr<ExitRequestWatch>>::failure(last_system_error_text());
  }
  return watch;
}

}  // namespace halvicor::platform
