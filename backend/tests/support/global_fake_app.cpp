/*
 * Creates one fake application handle on first use, registers it globally and returns it ever
 * after, throwing if another was registered before.
 */
#include "support/global_fake_app.hpp"

#include <stdexcept>

namespace halvicor::testing {

const std::shared_ptr<FakeApp>& global_fake_app_handle() {
  static const std::shared_ptr<FakeApp> app = [] {
    auto made = std::make_shared<FakeApp>();
    set_global_app_handle(made);
    if (global_app_handle() != made.get()) throw std::logic_error("another handle was set globally first");
    return made;
  }();
  return app;
}

}  // namespace halvicor::testing
