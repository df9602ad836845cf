#pragma once

#include <memory>

#include "support/fake_app.hpp"

namespace halvicor::testing {

// The process-wide application handle can be set only once, so every test that
// needs it set (directly or through the setup hook) shares this one. Tests look
// only at what they emitted themselves.
const std::shared_ptr<FakeApp>& global_fake_app_handle();
inline FakeApp& global_fake_app() { return *global_fake_app_handle(); }

}  // namespace halvicor::testing
