#pragma once

#include <memory>
#include <string>

#include "app/app_handle.hpp"
#include "program/sdk_state.hpp"

namespace halvicor {

// Takes the panic hook installed now and puts one in its place that logs
// "PANIC: {description}" and then calls the taken one. Also routes
// std::terminate through it.
void install_panic_hook();

// "=== Halvicor start (pid {}) v1.2.6 log={} ==="
std::string start_banner();

// The first two steps of every start, before any shell exists: panic hook, banner.
void begin_startup();

// Called once on the main thread when the event loop is ready and the window
// exists (or, in the command-line driver, before the first command). Loads the
// SDK, then makes the tray and attaches the close handler; a failure is fatal
// to start-up.
Result<Unit> setup_hook(const std::shared_ptr<AppHandle>& app, SdkState& state);

}  // namespace halvicor
