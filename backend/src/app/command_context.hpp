#pragma once

#include <functional>
#include <nlohmann/json.hpp>

#include "app/app_handle.hpp"
#include "app/poisonable_mutex.hpp"
#include "app/runtime.hpp"
#include "base/result.hpp"

namespace halvicor {

// The program's shared state record, defined above the engines
// (program/sdk_state.hpp): only the program and the shell look inside it.
struct SdkInner;
using SdkState = PoisonableMutex<SdkInner>;

// Replies keep their keys in the order they were written: records go to the
// page with the key order their definitions give.
using ReplyJson = nlohmann::ordered_json;
using CommandReply = Result<ReplyJson>;

// Receives the reply or the rejection text of one call, on the main thread, once.
using Responder = std::function<void(CommandReply)>;

// What the shell supplies to every command body beside its JSON arguments.
struct CommandContext {
  AppHandle& app;
  SdkState& state;
  Runtime& runtime;
};

}  // namespace halvicor
