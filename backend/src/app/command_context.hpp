#pragma once

#include <nlohmann/json.hpp>

#include "app/app_handle.hpp"
#include "base/result.hpp"
#include "app/runtime.hpp"
#include "app/sdk_state.hpp"

namespace halvicor {

// Replies keep their keys in the order they were written: records go to the
// page with the key order their definitions give.
using ReplyJson = nlohmann::ordered_json;
using CommandReply = Result<ReplyJson>;

// What the shell supplies to every command body beside its JSON arguments.
struct CommandContext {
  AppHandle& app;
  SdkState& state;
  Runtime& runtime;
};

}  // namespace halvicor
