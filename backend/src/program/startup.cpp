/*
 * Brings the program up in two stages. begin_startup prepares the process, hooks panics and logs
 * the banner; setup_hook then publishes the app handle, loads the SDK and makes the tray. A failed
 * SDK load is logged and stored and start-up goes on, so the result returned is that of the tray
 * step alone.
 */
#include "program/startup.hpp"

#include <fmt/format.h>

#include "app/panic.hpp"
#include "base/product.gen.hpp"
#include "log/core_log.hpp"
#include "platform/path_text.hpp"
#include "platform/process_info.hpp"
#include "program/window_tray.hpp"
#include "tunnel/sdk_discovery.hpp"

namespace halvicor {

void install_panic_hook() {
  auto previous = take_panic_hook();
  set_panic_hook([previous = std::move(previous)](const PanicInfo& info) {
    // Logged first, so the record stands even if the earlier hook does not return.
    append_core_log("PANIC: " + info.heading(), info.message);
    if (previous) previous(info);
  });
  install_terminate_reporting();
}

std::string start_banner() {
  return fmt::format("=== {} start (pid {}) v{} log={} ===", kProductName, platform::current_process_id(), kVersion,
                     platform::path_text(core_log_path()));
}

void begin_startup() {
  platform::prepare_process();
  install_panic_hook();
  append_core_log(start_banner());
}

Result<Unit> setup_hook(const std::shared_ptr<AppHandle>& app, SdkState& state) {
  set_global_app_handle(app);
  {
    // Held for the whole search and load; a failure is not one of the hook.
    auto inner = state.lock();
    auto loaded = tunnel::load_sdk_library();
    // Read before the move below, which gives the load result away.
    append_core_log(loaded.ok() ? "sdk loaded from " + loaded.value().path() : "sdk not loaded: " + loaded.error());
    tunnel::store_sdk_load(*inner, std::move(loaded));
  }
  return create_tray_and_close_handler(*app, state);
}

}  // namespace halvicor
