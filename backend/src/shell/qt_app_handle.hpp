#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <mutex>

#include "app/app_handle.hpp"

namespace halvicor::shell {

class Bridge;
class MainTray;
class MainWindow;

// The application handle of the windowed program. Jobs and events from any
// thread are queued to the main thread; after close() they are dropped, so a
// worker finishing during exit never touches a destroyed window.
class QtAppHandle final : public AppHandle {
 public:
  explicit QtAppHandle(QObject& main_thread_context);
  ~QtAppHandle() override;

  void set_bridge(Bridge* bridge);
  void set_window(MainWindow* window);
  // How this process restarts: give up the single-instance guard, start the new
  // process, end this one.
  void set_restart(std::function<void()> restart);
  // Runs whenever the tray's texts are set, which the page does at its start
  // and whenever its language changes.
  void on_tray_texts_changed(std::function<void()> changed) { tray_texts_changed_ = std::move(changed); }
  // Once the event loop has ended: drops queued work and the tray.
  void close() noexcept;

  void emit(std::string_view event, nlohmann::ordered_json payload) noexcept override;
  void post_to_main(std::function<void()> job) noexcept override;
  Result<Unit> open_path(const std::filesystem::path& path) override;
  Result<Unit> reveal_path(const std::filesystem::path& path) override;

  void show_main_window() noexcept override;
  void hide_main_window() noexcept override;
  bool attach_close_handler(std::function<bool()> on_close_request) override;
  Result<Unit> create_tray(TrayIconSpec spec) override;
  [[nodiscard]] bool has_tray(std::string_view id) const override;
  [[nodiscard]] bool system_tray_available() const override;
  Result<Unit> set_tray_menu(std::string_view id, std::vector<TrayMenuItem> menu) override;
  void request_exit(int code) noexcept override;
  void request_restart() noexcept override;

 private:
  std::mutex mutex_;
  QPointer<QObject> context_;
  QPointer<Bridge> bridge_;
  bool closed_ = false;

  // Main thread only.
  QPointer<MainWindow> window_;
  std::unique_ptr<MainTray> tray_;
  std::function<void()> restart_;
  std::function<void()> tray_texts_changed_;
};

}  // namespace halvicor::shell
