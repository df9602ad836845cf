#include "program/window_tray.hpp"

#include <utility>

#include "app/minimize_to_tray.hpp"
#include "base/product.gen.hpp"
#include "log/core_log.hpp"
#include "program/exit_cleanup.hpp"

namespace halvicor {
namespace {

// Only a WireGuard tunnel is worth a question: an Xray core goes down with the
// clean-up without asking. True when the program is ending.
bool quit_unless_connected(AppHandle& app, SdkState& state) {
  if (is_connected(state)) {
    app.show_main_window();
    app.emit("confirm-quit", nullptr);
    return false;
  }
  exit_cleanup(state);
  // The shell would also end with its last window closed; asking makes the code certain.
  app.request_exit(0);
  return true;
}

}  // namespace

std::vector<TrayMenuItem> tray_menu(const app::TrayLabels& labels) {
  return {{std::string(kShowItemId), labels.show}, {std::string(kQuitItemId), labels.quit}};
}

bool is_connected(SdkState& state) { return state.lock()->tunnel.has_value(); }

bool MainWindowClose::operator()() {
  if (minimize_to_tray()) {
    if (app_.system_tray_available()) {
      app_.hide_main_window();
      return false;
    }
    // A hidden window could not be brought back: the user would have to end
    // the program by other means.
    if (!std::exchange(told_no_tray_, true)) {
      append_core_log("window: closing the window quits because no system tray is available");
    }
  }
  return quit_unless_connected(app_, state_);
}

void on_tray_menu_event(AppHandle& app, SdkState& state, std::string_view item_id) {
  if (item_id == kShowItemId) {
    app.show_main_window();
  } else if (item_id == kQuitItemId) {
    quit_unless_connected(app, state);
  }
}

void on_tray_icon_event(AppHandle& app, TrayIconEvent event) {
  if (event == TrayIconEvent::left_click) app.show_main_window();
}

void on_second_instance(AppHandle& app) { app.show_main_window(); }

Result<Unit> create_tray_and_close_handler(AppHandle& app, SdkState& state) {
  TrayIconSpec tray;
  tray.id = kMainTrayId;
  tray.tooltip = kProductName;
  tray.menu = tray_menu({"Show", "Quit"});
  tray.on_menu_item = [&app, &state](const std::string& item_id) { on_tray_menu_event(app, state, item_id); };
  tray.on_icon_event = [&app](TrayIconEvent event) { on_tray_icon_event(app, event); };
  if (auto created = app.create_tray(std::move(tray)); !created.ok()) return created;

  app.attach_close_handler(MainWindowClose(app, state));
  return Unit{};
}

}  // namespace halvicor
