/*
 * The builder's record or failure text crosses from the large-stack thread to the caller through
 * two captured locals, read once that thread is done.
 */
#include "app/config_startup.hpp"

#include <cstdlib>
#include <exception>
#include <optional>
#include <string>

#include "app/panic.hpp"
#include "platform/log_file.hpp"
#include "platform/stack_thread.hpp"

namespace halvicor {

AppConfig build_config_on_large_stack() {
  std::optional<AppConfig> config;
  std::string failure;
  bool ran = platform::run_on_thread_with_stack(kConfigThreadStack, [&] {
    // Exceptions stop inside the thread's body; a failed build leaves `config` empty, which the
    // caller tests.
    try {
      config = build_app_config();
    } catch (const std::exception& e) {
      failure = e.what();
    } catch (...) {
      failure = "unknown error";
    }
  });
  if (!ran) panic("unable to create thread with 8MiB stack");
  if (!config) {
    platform::write_stderr("the generated application configuration failed during its creation: " + failure + "\n");
    std::exit(101);
  }
  return std::move(*config);
}

}  // namespace halvicor
