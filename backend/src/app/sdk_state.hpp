#pragma once

#include <string>

#include "app/poisonable_mutex.hpp"

namespace halvicor {

// The program's one shared state record. Every command and handler that reads
// or changes it holds the lock for its whole use, blocking work included.
struct SdkInner {
  // Text of the last failed SDK load; empty after a success.
  std::string sdk_error;
};

using SdkState = PoisonableMutex<SdkInner>;

}  // namespace halvicor
