/*
 * Passes the SDK's log lines and event records on to the core log and, when there is an
 * application handle, out as application events. The two callbacks only fetch the global handle;
 * the forward functions do the work.
 */
#include "tunnel/sdk_callbacks.hpp"

#include <fmt/format.h>

#include "app/event_names.gen.hpp"
#include "base/utf8_text.hpp"
#include "log/core_log.hpp"
#include "tunnel/sdk_json.hpp"

namespace halvicor::tunnel {

void forward_sdk_log(AppHandle* app, const char* text) noexcept {
  if (text == nullptr) return;
  try {
    // The SDK's text is valid only during this call, so everything after works on the copy.
    auto copy = utf8_lossy(text);
    append_core_log("sdk-log: " + copy);
    if (app != nullptr) app->emit(events::wg_log, nlohmann::json(std::move(copy)));
  } catch (...) {
    // Nothing may reach the SDK's thread; the line or the event is lost.
  }
}

void forward_sdk_event(AppHandle* app, const sdk_abi::SdkEventRecord* record) noexcept {
  if (record == nullptr) return;
  try {
    const auto copy = *record;
    // Only types 0 and 1 are written to the log; every type is emitted.
    if (copy.event_type == 0 || copy.event_type == 1) {
      append_core_log(fmt::format("sdk-event: type={} status={} data={}", copy.event_type, copy.status, copy.data));
    }
    if (app != nullptr) app->emit(events::wg_event, sdk_event_json(copy));
  } catch (...) {
  }
}

void sdk_log_callback(const char* text) noexcept { forward_sdk_log(global_app_handle(), text); }

void sdk_event_callback(const sdk_abi::SdkEventRecord* record) noexcept {
  forward_sdk_event(global_app_handle(), record);
}

}  // namespace halvicor::tunnel
