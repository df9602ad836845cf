#pragma once

#include <deque>
#include <optional>
#include <string>

#include "support/scoped_env.hpp"

namespace halvicor::testing {

// Any number of environment changes for the object's life; every variable it
// touched gets its earlier value (or absence) back at the end.
class EnvOverrides {
 public:
  EnvOverrides() = default;
  EnvOverrides(const EnvOverrides&) = delete;
  EnvOverrides& operator=(const EnvOverrides&) = delete;
  // Newest first, so that a variable changed twice ends with its first earlier value.
  ~EnvOverrides() {
    while (!changes_.empty()) changes_.pop_back();
  }

  EnvOverrides& set(const std::string& name, const std::string& value) {
    changes_.emplace_back(name, value);
    return *this;
  }

  EnvOverrides& unset(const std::string& name) {
    changes_.emplace_back(name, std::nullopt);
    return *this;
  }

 private:
  std::deque<ScopedEnv> changes_;
};

}  // namespace halvicor::testing
