#pragma once

#include <nlohmann/json.hpp>

#include "app/app_handle.hpp"
#include "app/result.hpp"
#include "app/runtime.hpp"
#include "app/sdk_state.hpp"

namespace halvicor {

using CommandReply = Result<nlohmann::json>;

// What the shell supplies to every command body beside its JSON arguments.
struct CommandContext {
  AppHandle& app;
  SdkState& state;
  Runtime& runtime;
};

}  // namespace halvicor
