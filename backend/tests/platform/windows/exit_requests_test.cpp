// A console's control event reaches the program's handler, and the system does
// not end the process while the program is still cleaning up.
#include "platform/exit_requests.hpp"

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <vector>

#include "support/wine.hpp"

namespace halvicor::platform {
namespace {

// A console of the test's own, so that its events reach no other process; the
// standard handles stay where the test runner put them.
class PrivateConsole {
 public:
  PrivateConsole()
      : input_(::GetStdHandle(STD_INPUT_HANDLE)),
        output_(::GetStdHandle(STD_OUTPUT_HANDLE)),
        error_(::GetStdHandle(STD_ERROR_HANDLE)) {
    ::FreeConsole();
    made_ = ::AllocConsole() != 0;
    restore_handles();
  }
  PrivateConsole(const PrivateConsole&) = delete;
  PrivateConsole& operator=(const PrivateConsole&) = delete;
  ~PrivateConsole() {
    ::FreeConsole();
    ::AttachConsole(ATTACH_PARENT_PROCESS);
    restore_handles();
  }
  [[nodiscard]] bool made() const { return made_; }

 private:
  void restore_handles() {
    ::SetStdHandle(STD_INPUT_HANDLE, input_);
    ::SetStdHandle(STD_OUTPUT_HANDLE, output_);
    ::SetStdHandle(STD_ERROR_HANDLE, error_);
  }
  HANDLE input_;
  HANDLE output_;
  HANDLE error_;
  bool made_ = false;
};

TEST(WindowsExitRequestWatch, ACtrlBreakIsARequestAndTheProcessLivesUntilTheWatchIsGone) {
  // Wine's console sends no control events without a terminal, and a console
  // freed there cuts the test's output off: under Wine the event is only tried.
  std::optional<PrivateConsole> console;
  if (!testing::under_wine()) {
    console.emplace();
    ASSERT_TRUE(console->made()) << ::GetLastError();
  }

  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<ExitRequest> seen;
  DWORD handler_thread = 0;
  {
    auto watch = ExitRequestWatch::start([&](const ExitRequest& request) {
      std::lock_guard lock(mutex);
      seen.push_back(request);
      handler_thread = ::GetCurrentThreadId();
      arrived.notify_all();
    });
    ASSERT_TRUE(watch.ok()) << watch.error();
    // Without the watch the system's own handler would end this process here.
    const bool sent = ::GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, 0) != 0;
    const DWORD error = sent ? 0 : ::GetLastError();
    ASSERT_EQ(error, testing::windows_or_wine<DWORD>(0, ERROR_INVALID_ACCESS));
    if (!sent) return;
    std::unique_lock lock(mutex);
    // The limit only ends a hang.
    ASSERT_TRUE(arrived.wait_for(lock, std::chrono::seconds(30), [&] { return !seen.empty(); }));
    EXPECT_EQ(seen.front().name, "Ctrl+Break");
    EXPECT_EQ(static_cast<DWORD>(seen.front().exit_code), static_cast<DWORD>(STATUS_CONTROL_C_EXIT));
    EXPECT_NE(handler_thread, ::GetCurrentThreadId());
  }
  // The event's thread is let go with the watch, having answered for the
  // program: the process is still here.
  EXPECT_EQ(seen.size(), 1U);
}

}  // namespace
}  // namespace halvicor::platform
