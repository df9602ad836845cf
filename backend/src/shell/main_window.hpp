#pragma once

#include <QWebEngineView>
#include <QWidget>
#include <functional>

#include "app/app_config.hpp"

namespace halvicor::shell {

class WebPage;

// Window "main": no system decorations (the page draws its own title bar),
// sized and limited as the configuration says, holding the web view.
class MainWindow final : public QWidget {
  Q_OBJECT
 public:
  explicit MainWindow(const WindowConfig& config, QWidget* parent = nullptr);

  [[nodiscard]] QWebEngineView& view() noexcept { return *view_; }
  [[nodiscard]] const QString& label() const noexcept { return label_; }

  // Decides what a close request does; without a handler the window closes.
  // The handler returns true to let the window close.
  void set_close_handler(std::function<bool()> handler) { close_handler_ = std::move(handler); }

  void toggle_maximized();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QWebEngineView* view_;  // owned by this widget
  QString label_;
  std::function<bool()> close_handler_;
};

}  // namespace halvicor::shell
