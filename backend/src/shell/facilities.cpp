/*
 * Carries out the window, app, opener and process operations the page asks for. The constructor
 * registers each of them in the host under its "facility|operation" name. A call splits that name,
 * is tested against the permission table, and reaches the host only when it is not refused. Exit
 * and restart go on to handlers that are set after construction.
 */
#include "shell/facilities.hpp"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>
#include <QWindow>

#include "app/permissions.hpp"
#include "base/outside_text.hpp"
#include "shell/file_dialog.hpp"
#include "shell/main_window.hpp"
#include "shell/page_language.hpp"
#include "shell/web_page.hpp"

namespace halvicor::shell {
namespace {

using nlohmann::json;

CommandReply null_reply() { return json(nullptr); }

}  // namespace

Facilities::Facilities(const AppConfig& config, MainWindow& window, DialogLanguage& dialogs)
    : config_(config), window_(window) {
  add_window_operations();
  add_app_operations();
  add_opener_operations();
  add_process_operations();
  // The page is looked up when a dialog is about to show, not at registration. `dialogs` is held
  // by reference and must outlive the host's use of it.
  register_file_dialog(host_, window_, [this, &dialogs](std::function<void()> show) {
    follow_page_language(*window_.view().page(), dialogs, std::move(show));
  });
}

void Facilities::call(const std::string& name, const json& args, const WebPage& page, Responder respond) {
  // For "window|close" the bar is at 6, which gives "window" and "close"; without a bar the whole
  // name is the facility and the operation is empty.
  auto bar = name.find('|');
  std::string facility = name.substr(0, bar);
  std::string operation = bar == std::string::npos ? std::string() : name.substr(bar + 1);
  auto url = scoped_url(facility, args);
  // The current origin is read for this call, while the trusted one is what it is tested against.
  // The URL goes in as a view, so `url` must live through the check.
  auto refusal = refuse_facility_call(config_.permissions, page.trusted_origin().toStdString(),
                                      {window_.label().toStdString(), page.current_origin().toStdString(), facility,
                                       operation, url ? std::optional<std::string_view>(*url) : std::nullopt});
  if (refusal) {
    respond(CommandReply::failure(*refusal));
    return;
  }
  host_.call(name, args, std::move(respond));
}

void Facilities::add_window_operations() {
  // The lambdas below copy this pointer, since the local is gone by the time they run.
  auto* w = &window_;
  auto action = [this](const char* op, std::function<void()> act) {
    host_.add_sync(std::string("window|") + op, [act = std::move(act)](const json&) {
      act();
      return null_reply();
    });
  };
  // `read` runs on each call, so the page gets the window's state at that moment, not at
  // registration.
  auto query = [this](const char* op, std::function<json()> read) {
    host_.add_sync(std::string("window|") + op, [read = std::move(read)](const json&) { return CommandReply(read()); });
  };
  action("minimize", [w] { w->showMinimized(); });
  action("maximize", [w] { w->showMaximized(); });
  action("unmaximize", [w] { w->showNormal(); });
  action("toggle_maximize", [w] { w->toggle_maximized(); });
  action("internal_toggle_maximize", [w] { w->toggle_maximized(); });
  action("close", [w] { w->close(); });
  action("start_dragging", [w] {
    // A widget has no window handle until its native window exists; a drag asked for before then
    // does nothing and still answers null.
    if (auto* handle = w->windowHandle()) handle->startSystemMove();
  });
  query("is_maximized", [w] { return json(w->isMaximized()); });
  query("is_minimized", [w] { return json(w->isMinimized()); });
  query("is_fullscreen", [w] { return json(w->isFullScreen()); });
  query("is_focused", [w] { return json(w->isActiveWindow()); });
  query("is_visible", [w] { return json(w->isVisible()); });
  query("is_decorated", [w] { return json(!w->windowFlags().testFlag(Qt::FramelessWindowHint)); });
  query("title", [w] { return json(w->windowTitle().toStdString()); });
  query("scale_factor", [w] { return json(w->devicePixelRatioF()); });
  query("inner_size", [w] {
    auto ratio = w->devicePixelRatioF();
    // Qt's sizes are in logical units and the page gets device pixels: a width of 800 at a ratio
    // of 1.25 answers 1000, with any fraction cut off.
    return json{{"width", static_cast<int>(w->width() * ratio)}, {"height", static_cast<int>(w->height() * ratio)}};
  });
}

void Facilities::add_app_operations() {
  // The text is copied in at registration, so every call answers the same value.
  auto value = [this](const char* op, std::string text) {
    host_.add_sync(std::string("app|") + op,
                   [text = std::move(text)](const json&) { return CommandReply(json(text)); });
  };
  value("name", config_.product_name);
  value("version", config_.version);
  value("identifier", config_.identifier);
}

void Facilities::add_opener_operations() {
  host_.add_sync("opener|open_url", [](const json& args) {
    QUrl url(QString::fromStdString(facilities::text_arg(args, "url", "opener|open_url")));
    // An empty text makes an invalid QUrl and fails here before the desktop is asked.
    if (!url.isValid() || !QDesktopServices::openUrl(url)) {
      return CommandReply::failure("failed to open " + shown_outside_text(url.toString().toStdString()));
    }
    return null_reply();
  });
  host_.add_sync("opener|reveal_item_in_dir", [](const json& args) {
    QFileInfo item(QString::fromStdString(facilities::text_arg(args, "path", "opener|reveal_item_in_dir")));
    if (!item.exists()) {
      return CommandReply::failure("no such file: " + shown_outside_text(item.filePath().toStdString()));
    }
    // canonicalPath() is the folder holding the item, with links resolved: for /data/a.txt it
    // opens /data. It is empty for a missing item, which is why existence is tested first.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(item.canonicalPath()))) {
      return CommandReply::failure("failed to show " + shown_outside_text(item.canonicalFilePath().toStdString()));
    }
    return null_reply();
  });
}

void Facilities::add_process_operations() {
  host_.add("process|exit", [this](const json& args, const Responder& respond) {
    auto it = args.find("code");
    // A missing code or one that is no integer, such as "1" or 1.5, counts as 0.
    int code = it != args.end() && it->is_number_integer() ? it->get<int>() : 0;
    // Answered first, because the handler may end the program. Without a handler the call still
    // succeeds.
    respond(null_reply());
    if (exit_) exit_(code);
  });
  // The updater's restart after installing an update.
  host_.add("process|restart", [this](const json&, const Responder& respond) {
    respond(null_reply());
    if (restart_) restart_();
  });
}

}  // namespace halvicor::shell
