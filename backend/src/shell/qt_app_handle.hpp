#pragma once

#include <QObject>
#include <QPointer>
#include <mutex>

#include "app/app_handle.hpp"

namespace halvicor::shell {

class Bridge;

// The application handle of the windowed program. Jobs and events from any
// thread are queued to the main thread; after close() they are dropped, so a
// worker finishing during exit never touches a destroyed window.
class QtAppHandle final : public AppHandle {
 public:
  explicit QtAppHandle(QObject& main_thread_context) : context_(&main_thread_context) {}

  void set_bridge(Bridge* bridge);
  void close() noexcept;

  void emit(std::string_view event, nlohmann::ordered_json payload) noexcept override;
  void post_to_main(std::function<void()> job) noexcept override;
  Result<Unit> open_path(const std::filesystem::path& path) override;
  Result<Unit> reveal_path(const std::filesystem::path& path) override;

 private:
  std::mutex mutex_;
  QPointer<QObject> context_;
  QPointer<Bridge> bridge_;
  bool closed_ = false;
};

}  // namespace halvicor::shell
