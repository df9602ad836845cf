#include "shell/qt_app_handle.hpp"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMetaObject>
#include <QUrl>

#include "shell/bridge.hpp"

namespace halvicor::shell {

void QtAppHandle::set_bridge(Bridge* bridge) {
  std::lock_guard lock(mutex_);
  bridge_ = bridge;
}

void QtAppHandle::close() noexcept {
  std::lock_guard lock(mutex_);
  closed_ = true;
}

void QtAppHandle::post_to_main(std::function<void()> job) noexcept {
  try {
    std::lock_guard lock(mutex_);
    if (closed_ || context_.isNull()) return;
    QMetaObject::invokeMethod(context_.data(), std::move(job), Qt::QueuedConnection);
  } catch (...) {
  }
}

void QtAppHandle::emit(std::string_view event, nlohmann::ordered_json payload) noexcept {
  try {
    post_to_main([this, name = std::string(event), payload = std::move(payload)] {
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
  auto folder = QUrl::fromLocalFile(info.canonicalPath());
  if (!QDesktopServices::openUrl(folder)) {
    return Result<Unit>::failure("failed to show " + info.canonicalFilePath().toStdString());
  }
  return Unit{};
}

}  // namespace halvicor::shell
