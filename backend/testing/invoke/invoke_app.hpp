#pragma once

#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>

#include "app/app_handle.hpp"
#include "main_loop.hpp"

namespace halvicor::invoke {

// Prints one JSON line at a time to standard output.
class Output {
 public:
  void line(const nlohmann::ordered_json& value);
  // Prints this last line; every later one is dropped.
  void last_line(const nlohmann::ordered_json& value);

 private:
  std::mutex mutex_;
  bool closed_ = false;
};

// The application handle of the command-line driver: events become output
// lines; the opener is recorded instead of starting a program. There is no
// window and no tray: making the tray succeeds without one existing. An exit or
// restart prints {"exit": code} or {"restart": true} as the driver's last line
// and ends the driver.
class InvokeApp final : public AppHandle {
 public:
  InvokeApp(MainLoop& loop, Output& out) : loop_(loop), out_(out) {}

  void emit(std::string_view event, nlohmann::ordered_json payload) noexcept override;
  void post_to_main(std::function<void()> job) noexcept override;
  Result<Unit> open_path(const std::filesystem::path& path) override;
  Result<Unit> reveal_path(const std::filesystem::path& path) override;

  void show_main_window() noexcept override {}
  void hide_main_window() noexcept override {}
  bool attach_close_handler(std::function<bool()>) override { return false; }
  Result<Unit> create_tray(TrayIconSpec) override { return Unit{}; }
  [[nodiscard]] bool has_tray(std::string_view) const override { return false; }
  [[nodiscard]] bool system_tray_available() const override { return false; }
  Result<Unit> set_tray_menu(std::string_view, std::vector<TrayMenuItem>) override {
    return Result<Unit>::failure("the driver has no tray");
  }
  void request_exit(int code) noexcept override;
  void request_restart() noexcept override;

  // The code the driver ends with, once an exit or restart was asked for.
  [[nodiscard]] std::optional<int> ending() const noexcept { return ending_; }

 private:
  void end(const nlohmann::ordered_json& line, int code) noexcept;

  MainLoop& loop_;
  Output& out_;
  std::optional<int> ending_;
};

}  // namespace halvicor::invoke
