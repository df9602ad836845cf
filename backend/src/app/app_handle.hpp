#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace halvicor {

// What a mouse does to the tray icon, as far as the program tells it apart.
enum class TrayIconEvent { left_click, right_click, middle_click, double_click };

struct TrayMenuItem {
  std::string id;
  std::string text;
};

// One tray icon: its image is the application's window icon. The menu opens
// on a right click only; its items are enabled and have no accelerator.
struct TrayIconSpec {
  std::string id;
  std::string tooltip;
  std::vector<TrayMenuItem> menu;
  std::function<void(const std::string& item_id)> on_menu_item;
  std::function<void(TrayIconEvent)> on_icon_event;
};

// What the core may ask of the desktop shell. The Qt shell implements it with a
// window; the command-line driver implements it without one.
class AppHandle {
 public:
  virtual ~AppHandle() = default;

  // Both may be called from any thread; delivery happens on the main thread, in order.
  virtual void emit(std::string_view event, nlohmann::ordered_json payload) noexcept = 0;
  virtual void post_to_main(std::function<void()> job) noexcept = 0;

  // The opener: the system's default program for a file, or the file shown
  // selected in the file manager.
  virtual Result<Unit> open_path(const std::filesystem::path& path) = 0;
  virtual Result<Unit> reveal_path(const std::filesystem::path& path) = 0;

  // Everything below runs on the main thread only.

  // Window "main": shown, unminimized and focused, in that order; hidden.
  // Nothing happens without the window.
  virtual void show_main_window() noexcept = 0;
  virtual void hide_main_window() noexcept = 0;
  // Decides what a close request of window "main" does: the handler answers
  // true to let the window close. False when there is no such window.
  virtual bool attach_close_handler(std::function<bool()> on_close_request) = 0;

  // The failure texts are the shell's own.
  virtual Result<Unit> create_tray(TrayIconSpec spec) = 0;
  [[nodiscard]] virtual bool has_tray(std::string_view id) const = 0;
  // Whether the desktop shows the tray icon now. Without a system tray a hidden
  // window has nowhere to be brought back from.
  [[nodiscard]] virtual bool system_tray_available() const = 0;
  // Replaces the whole menu of the tray icon `id`; the old one stays on failure.
  virtual Result<Unit> set_tray_menu(std::string_view id, std::vector<TrayMenuItem> menu) = 0;

  // Ends the event loop, and with it the program, with `code`. Callers run the
  // exit clean-up first.
  virtual void request_exit(int code) noexcept = 0;
  // Ends this process through its normal exit and starts the same program again
  // with the same arguments, as the running instance.
  virtual void request_restart() noexcept = 0;
};

// Set once by the setup hook on the main thread; later attempts leave the first
// value. Read from any thread, including the SDK's own.
void set_global_app_handle(std::shared_ptr<AppHandle> handle) noexcept;
AppHandle* global_app_handle() noexcept;

}  // namespace halvicor
