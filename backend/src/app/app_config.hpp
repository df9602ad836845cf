#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace halvicor {

struct WindowConfig {
  std::string label;
  std::string url;
  std::string title;
  double width = 0;
  double height = 0;
  double min_width = 0;
  double min_height = 0;
  bool decorations = true;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool focus = true;
  bool visible = true;
  bool fullscreen = false;
  bool maximized = false;
  bool transparent = false;
  bool always_on_top = false;
  bool always_on_bottom = false;
  bool visible_on_all_workspaces = false;
  bool content_protected = false;
  bool skip_taskbar = false;
  bool drag_drop_enabled = true;
};

// Which desktop-shell facilities the page may call: facility → operations,
// and for some facilities the address patterns a call's URL must match.
struct PermissionTable {
  std::vector<std::string> windows;
  std::map<std::string, std::set<std::string>> grants;
  std::map<std::string, std::vector<std::string>> scopes;
};

// The one configuration record the desktop shell starts with; generated from
// config/ at build time and never changed at run time.
struct AppConfig {
  std::string identifier;
  std::string product_name;
  std::string version;
  std::string description;
  std::string company;
  WindowConfig window;
  std::string dev_url;
  std::vector<std::string> bundle_icons;
  std::vector<std::string> external_bin;
  std::vector<std::string> updater_endpoints;
  std::string updater_pubkey;
  PermissionTable permissions;
};

AppConfig build_app_config();

}  // namespace halvicor
