#include "shell/facilities.hpp"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>
#include <QWindow>

#include "app/permissions.hpp"
#include "shell/main_window.hpp"
#include "shell/web_page.hpp"

namespace halvicor::shell {
namespace {

using nlohmann::json;

CommandReply null_reply() { return json(nullptr); }

std::string text_arg(const json& args, const char* key) {
  auto it = args.find(key);
  return it != args.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

std::optional<std::string> scoped_url(const std::string& facility, const json& args) {
  if (facility != "http" && facility != "opener") return std::nullopt;
  auto it = args.find("url");
  if (it == args.end()) return std::nullopt;
  // A non-text address can match no pattern; an empty one is refused by the scope.
  return it->is_string() ? QUrl(QString::fromStdString(it->get<std::string>())).toString().toStdString()
                         : std::string();
}

Facilities::Facilities(const AppConfig& config, MainWindow& window) : config_(config), window_(window) {
  add_window_operations();
  add_app_operations();
  add_opener_operations();
  add_process_operations();
}

void Facilities::call(const std::string& name, const json& args, const WebPage& page, Responder respond) {
  auto bar = name.find('|');
  std::string facility = name.substr(0, bar);
  std::string operation = bar == std::string::npos ? std::string() : name.substr(bar + 1);
  auto url = scoped_url(facility, args);
  auto refusal = refuse_facility_call(config_.permissions, page.trusted_origin().toStdString(),
                                      {window_.label().toStdString(), page.current_origin().toStdString(), facility,
                                       operation, url ? std::optional<std::string_view>(*url) : std::nullopt});
  if (refusal) {
    respond(CommandReply::failure(*refusal));
    return;
  }
  auto handler = handlers_.find(name);
  if (handler == handlers_.end()) {
    respond(CommandReply::failure("not implemented: " + name));
    return;
  }
  handler->second(args, std::move(respond));
}

void Facilities::add_window_operations() {
  auto* w = &window_;
  auto action = [this](const char* op, std::function<void()> act) {
    add(std::string("window|") + op, [act = std::move(act)](const json&, const Responder& respond) {
      act();
      respond(null_reply());
    });
  };
  auto query = [this](const char* op, std::function<json()> read) {
    add(std::string("window|") + op,
        [read = std::move(read)](const json&, const Responder& respond) { respond(CommandReply(read())); });
  };
  action("minimize", [w] { w->showMinimized(); });
  action("maximize", [w] { w->showMaximized(); });
  action("unmaximize", [w] { w->showNormal(); });
  action("toggle_maximize", [w] { w->toggle_maximized(); });
  action("internal_toggle_maximize", [w] { w->toggle_maximized(); });
  action("close", [w] { w->close(); });
  action("start_dragging", [w] {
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
    return json{{"width", static_cast<int>(w->width() * ratio)}, {"height", static_cast<int>(w->height() * ratio)}};
  });
}

void Facilities::add_app_operations() {
  auto value = [this](const char* op, std::string text) {
    add(std::string("app|") + op,
        [text = std::move(text)](const json&, const Responder& respond) { respond(CommandReply(json(text))); });
  };
  value("name", config_.product_name);
  value("version", config_.version);
  value("identifier", config_.identifier);
}

void Facilities::add_opener_operations() {
  add("opener|open_url", [](const json& args, const Responder& respond) {
    QUrl url(QString::fromStdString(text_arg(args, "url")));
    if (!url.isValid() || !QDesktopServices::openUrl(url)) {
      respond(CommandReply::failure("failed to open " + url.toString().toStdString()));
      return;
    }
    respond(null_reply());
  });
  add("opener|reveal_item_in_dir", [](const json& args, const Responder& respond) {
    QFileInfo item(QString::fromStdString(text_arg(args, "path")));
    if (!item.exists()) {
      respond(CommandReply::failure("no such file: " + item.filePath().toStdString()));
      return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(item.canonicalFilePath()).adjusted(QUrl::RemoveFilename))) {
      respond(CommandReply::failure("failed to show " + item.canonicalFilePath().toStdString()));
      return;
    }
    respond(null_reply());
  });
}

void Facilities::add_process_operations() {
  add("process|exit", [this](const json& args, const Responder& respond) {
    auto it = args.find("code");
    int code = it != args.end() && it->is_number_integer() ? it->get<int>() : 0;
    respond(null_reply());
    if (exit_) exit_(code);
  });
}

}  // namespace halvicor::shell
