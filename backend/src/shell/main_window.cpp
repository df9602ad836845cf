/*
 * Builds the window from its configuration, lets the web view fill it edge to edge, and lets an
 * optional handler veto each close request.
 */
#include "shell/main_window.hpp"

#include <QCloseEvent>
#include <QVBoxLayout>

#include "shell/program_icon.hpp"

namespace halvicor::shell {

MainWindow::MainWindow(const WindowConfig& config, QWidget* parent)
    : QWidget(parent), view_(new QWebEngineView(this)), label_(QString::fromStdString(config.label)) {
  setObjectName(label_);
  setWindowTitle(QString::fromStdString(config.title));
  setWindowIcon(program_icon());
  Qt::WindowFlags flags = Qt::Window;
  if (!config.decorations) flags |= Qt::FramelessWindowHint;
  if (config.always_on_top) flags |= Qt::WindowStaysOnTopHint;
  // Replaces the whole flag set, so the hints are gathered first; on a visible window this call
  // would hide it.
  setWindowFlags(flags);
  resize(static_cast<int>(config.width), static_cast<int>(config.height));
  setMinimumSize(static_cast<int>(config.min_width), static_cast<int>(config.min_height));
  setAcceptDrops(config.drag_drop_enabled);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);
}

void MainWindow::toggle_maximized() {
  if (isMaximized()) {
    showNormal();
  } else {
    showMaximized();
  }
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // Calling an empty std::function throws, hence the test first; ignoring the event keeps the
  // window open.
  if (!close_handler_ || close_handler_()) {
    event->accept();
  } else {
    event->ignore();
  }
}

}  // namespace halvicor::shell
