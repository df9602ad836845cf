#pragma once

#include "support/fake_app.hpp"

namespace halvicor::testing {

// The process-wide application handle can be set only once, so every test that
// needs it set shares this one. Tests look only at what they emitted themselves.
FakeApp& global_fake_app();

}  // namespace halvicor::testing
