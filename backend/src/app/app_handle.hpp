#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string_view>

#include "app/result.hpp"

namespace halvicor {

// What the core may ask of the desktop shell. The Qt shell implements it with a
// window; the command-line driver implements it without one.
class AppHandle {
 public:
  virtual ~AppHandle() = default;

  // Both may be called from any thread; delivery happens on the main thread, in order.
  virtual void emit(std::string_view event, nlohmann::ordered_json payload) noexcept = 0;
  virtual void post_to_main(std::function<void()> job) noexcept = 0;

  // The opener: the system's default program for a file, or the file shown
  // selected in the file manager.
  virtual Result<Unit> open_path(const std::filesystem::path& path) = 0;
  virtual Result<Unit> reveal_path(const std::filesystem::path& path) = 0;
};

// Set once by the setup hook on the main thread; later attempts leave the first
// value. Read from any thread, including the SDK's own.
void set_global_app_handle(std::shared_ptr<AppHandle> handle) noexcept;
AppHandle* global_app_handle() noexcept;

}  // namespace halvicor
