/*
 * Carries requests from program code to the window, the tray, the bridge and the event loop. Jobs
 * and events go through post_to_main(), which queues them for the context object's thread; the
 * mutex guards the closed flag and the bridge pointer, which other threads may reach. The window
 * and tray methods take no lock and rely on being called on the main thread. After close() new
 * jobs are dropped and window calls find no window.
 */
#include "shell/qt_app_handle.hpp"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMetaObject>
#include <QUrl>
#include <cstdlib>

#include "shell/bridge.hpp"
#include "shell/main_tray.hpp"
#include "shell/main_window.hpp"

namespace halvicor::shell {

QtAppHandle::QtAppHandle(QObject& main_thread_context) : context_(&main_thread_context) {}

QtAppHandle::~QtAppHandle() = default;

void QtAppHandle::set_window(MainWindow* window) { window_ = window; }

void QtAppHandle::set_restart(std::function<void()> restart) { restart_ = std::move(restart); }

void QtAppHandle::set_bridge(Bridge* bridge) {
  std::lock_guard lock(mutex_);
  bridge_ = bridge;
}

void QtAppHandle::close() noexcept {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  // The handle itself lives to the end of the process; the tray must go with the application object.
  tray_.reset();
  window_.clear();
}

void QtAppHandle::post_to_main(std::function<void()> job) noexcept {
  try {
    std::lock_guard lock(mutex_);
    if (closed_ || context_.isNull()) return;
    // Queued even for a caller on the main thread: run directly, a job from emit() would lock the
    // mutex this call still holds.
    QMetaObject::invokeMethod(context_.data(), std::move(job), Qt::QueuedConnection);
  } catch (...) {
  }
}

void QtAppHandle::emit(std::string_view event, nlohmann::ordered_json payload) noexcept {
  try {
    post_to_main([this, name = std::string(event), payload = std::move(payload)] {
      // The bridge is looked up when the job runs, not when it is posted, and is used after the
      // lock is released, so that sending may itself post.
      Bridge* bridge = nullptr;
      {
        std::lock_guard lock(mutex_);
        bridge = bridge_.data();
      }
      if (bridge != nullptr) bridge->send_event(name, payload);
    });
  } catch (...) {
  }
}

Result<Unit> QtAppHandle::open_path(const std::filesystem::path& path) {
  auto url = QUrl::fromLocalFile(QString::fromStdString(path.string()));
  if (!QDesktopServices::openUrl(url)) return Result<Unit>::failure("failed to open " + path.string());
  return Unit{};
}

// Shows the folder that holds the file; desktops differ in whether they can
// also select the file, so the folder is the portable promise.
Result<Unit> QtAppHandle::reveal_path(const std::filesystem::path& path) {
  QFileInfo info(QString::fromStdString(path.string()));
  if (!info.exists()) return Result<Unit>::failure("failed to resolve " + path.string() + ": no such file");
  // The canonical path follows links, so a linked file opens the folder of its target; it is empty
  // for a missing file, hence the check above.
  auto folder = QUrl::fromLocalFile(info.canonicalPath());
  if (!QDesktopServices::openUrl(folder)) {
    return Result<Unit>::failure("failed to show " + info.canonicalFilePath().toStdString());
  }
  return Unit{};
}

}  // namespace halvicor::shell

namespace halvicor::shell {

void QtAppHandle::show_main_window() noexcept {
  if (window_.isNull()) return;
  window_->show();
  // Clears only the minimized bit, so a window that was maximized before comes back maximized.
  window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
  window_->raise();
  window_->activateWindow();
}

void QtAppHandle::hide_main_window() noexcept {
  if (!window_.isNull()) window_->hide();
}

bool QtAppHandle::attach_close_handler(std::function<bool()> on_close_request) {
  if (window_.isNull()) return false;
  window_->set_close_handler(std::move(on_close_request));
  return true;
}

Result<Unit> QtAppHandle::create_tray(TrayIconSpec spec) {
  if (tray_) return Result<Unit>::failure("a tray icon already exists");
  auto made = MainTray::create(std::move(spec), QApplication::windowIcon());
  if (!made.ok()) return Result<Unit>::failure(made.error());
  tray_ = std::move(made.value());
  return Unit{};
}

bool QtAppHandle::has_tray(std::string_view id) const { return tray_ && tray_->id() == id; }

bool QtAppHandle::system_tray_available() const { return tray_ && tray_->shown(); }

Result<Unit> QtAppHandle::set_tray_menu(std::string_view id, std::vector<TrayMenuItem> menu) {
  // Runs before the id is checked, so a change of texts is passed on even when there is no such
  // tray.
  if (tray_texts_changed_) tray_texts_changed_();
  if (!has_tray(id)) return Result<Unit>::failure("the tray icon is not available");
  return tray_->set_menu(menu);
}

void QtAppHandle::request_exit(int code) noexcept {
  // Without an application there is no loop to end: leave at once.
  if (QCoreApplication::instance() == nullptr) std::exit(code);
  QCoreApplication::exit(code);
}

void QtAppHandle::request_restart() noexcept {
  try {
    if (restart_) {
      restart_();
      return;
    }
  } catch (...) {
  }
  // Reached when no restart function is set or when it throws: the program then ends with code 0.
  request_exit(0);
}

}  // namespace halvicor::shell
