#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/app_handle.hpp"

namespace halvicor::testing {

// An application handle whose "main thread" is the test's own thread: posted
// jobs wait in a queue until the test runs them.
class FakeApp final : public AppHandle {
 public:
  struct Emitted {
    std::string event;
    nlohmann::ordered_json payload;
  };

  void emit(std::string_view event, nlohmann::ordered_json payload) noexcept override {
    std::lock_guard lock(mutex_);
    emitted.push_back({std::string(event), std::move(payload)});
  }

  void post_to_main(std::function<void()> job) noexcept override {
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
    }
    wake_.notify_all();
  }

  Result<Unit> open_path(const std::filesystem::path& path) override { return opener("open", path); }
  Result<Unit> reveal_path(const std::filesystem::path& path) override { return opener("reveal", path); }

  // The window, tray and exits are recorded; the handlers a test wants to fire
  // are kept. With `has_window` false there is no window "main", with
  // `system_tray` false the desktop has no tray.
  void show_main_window() noexcept override { window_actions.emplace_back("show"); }
  void hide_main_window() noexcept override { window_actions.emplace_back("hide"); }
  bool attach_close_handler(std::function<bool()> on_close_request) override {
    if (!has_window) return false;
    close_handler = std::move(on_close_request);
    return true;
  }
  Result<Unit> create_tray(TrayIconSpec spec) override {
    if (!tray_failure.empty()) return Result<Unit>::failure(tray_failure);
    tray = std::move(spec);
    return Unit{};
  }
  [[nodiscard]] bool has_tray(std::string_view id) const override { return tray && tray->id == id; }
  [[nodiscard]] bool system_tray_available() const override { return tray && system_tray; }
  Result<Unit> set_tray_menu(std::string_view, std::vector<TrayMenuItem> menu) override {
    if (!tray_failure.empty()) return Result<Unit>::failure(tray_failure);
    tray->menu = std::move(menu);
    return Unit{};
  }
  void request_exit(int code) noexcept override { exits.push_back(code); }
  void request_restart() noexcept override { ++restarts; }

  // Runs posted jobs on the calling thread until `done` holds or time runs out;
  // the limit only ends a test that hangs.
  template <class Pred>
  bool run_until(Pred done, std::chrono::milliseconds limit = std::chrono::seconds(60)) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      std::function<void()> job;
      {
        std::unique_lock lock(mutex_);
        if (!wake_.wait_until(lock, deadline, [&] { return !jobs_.empty(); })) return false;
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      job();
    }
    return true;
  }

  std::vector<Emitted> emitted;
  std::vector<std::pair<std::string, std::filesystem::path>> opened;
  std::string opener_failure;

  bool has_window = true;
  std::vector<std::string> window_actions;
  std::function<bool()> close_handler;
  std::string tray_failure;
  std::optional<TrayIconSpec> tray;
  // Whether the desktop has a system tray to show the icon in.
  bool system_tray = true;
  std::vector<int> exits;
  int restarts = 0;

 private:
  Result<Unit> opener(const char* action, const std::filesystem::path& path) {
    if (!opener_failure.empty()) return Result<Unit>::failure(opener_failure);
    opened.emplace_back(action, path);
    return Unit{};
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
};

}  // namespace halvicor::testing
