#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/app_handle.hpp"
#include "app/tray_labels.hpp"
#include "program/sdk_state.hpp"

namespace halvicor {

inline constexpr std::string_view kMainTrayId = "main-tray";
inline constexpr std::string_view kShowItemId = "show";
inline constexpr std::string_view kQuitItemId = "quit";

// The tray menu: "show", then "quit", with the given texts.
std::vector<TrayMenuItem> tray_menu(const app::TrayLabels& labels);

// True while a WireGuard tunnel is held; a running Xray core does not count.
bool is_connected(SdkState& state);

// The close handler of window "main". A close request hides the window while
// minimize-to-tray is on and the desktop has a system tray to bring it back
// from; otherwise, with a tunnel up, brings it to the front and asks the page
// to confirm, and without one cleans up and ends the program. True when the
// window may close. The first close that quits for want of a tray says why in
// the log.
class MainWindowClose {
 public:
  MainWindowClose(AppHandle& app, SdkState& state) : app_(app), state_(state) {}
  bool operator()();

 private:
  AppHandle& app_;
  SdkState& state_;
  bool told_no_tray_ = false;
};

void on_tray_menu_event(AppHandle& app, SdkState& state, std::string_view item_id);
void on_tray_icon_event(AppHandle& app, TrayIconEvent event);
void on_second_instance(AppHandle& app);

// Setup steps after the SDK: the tray icon "main-tray" with the menu "Show" /
// "Quit" and its handlers, then the close handler of window "main" if it exists.
// A tray that cannot be made is a failure of start-up.
Result<Unit> create_tray_and_close_handler(AppHandle& app, SdkState& state);

}  // namespace halvicor
