#pragma once

#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>
#include <memory>
#include <string>
#include <vector>

#include "app/app_handle.hpp"

namespace halvicor::shell {

// The program's tray icon with its context menu. The menu opens on a right
// click, as the system does it; every other click goes to the icon's handler.
class MainTray final : public QObject {
  Q_OBJECT
 public:
  static Result<std::unique_ptr<MainTray>> create(TrayIconSpec spec, const QIcon& image);
  ~MainTray() override;

  [[nodiscard]] const std::string& id() const noexcept { return spec_.id; }
  [[nodiscard]] QSystemTrayIcon& icon() noexcept { return icon_; }
  // Whether the desktop shows the icon: without a system tray it has nowhere to go.
  [[nodiscard]] bool shown() const;

  // Replaces the whole menu; the old one stays when the new one cannot be made.
  // The menu reads right to left when its texts do.
  Result<Unit> set_menu(const std::vector<TrayMenuItem>& items);

 private:
  explicit MainTray(TrayIconSpec spec);
  std::unique_ptr<QMenu> build_menu(const std::vector<TrayMenuItem>& items);

  TrayIconSpec spec_;
  QSystemTrayIcon icon_;
  std::unique_ptr<QMenu> menu_;
};

}  // namespace halvicor::shell
