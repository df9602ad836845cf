#pragma once

#include <asio/awaitable.hpp>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "app/command_context.hpp"
#include "program/sdk_state.hpp"

namespace halvicor {

// Handles one call of the program's own commands. Returns false, without
// calling `respond`, when the name is not one of them (exact, case-sensitive).
// A main-thread command has answered when this returns; a task command answers
// later, posted to the main thread.
bool invoke_handler(CommandContext& ctx, std::string_view name, nlohmann::json args, Responder respond);

// Runs a task command's body on the runtime behind the same boundary as
// invoke_handler, and posts its answer to the main thread.
void spawn_command_task(CommandContext& ctx, std::string_view name, std::function<asio::awaitable<CommandReply>()> body,
                        Responder respond);

// The text a call receives when its body fails unexpectedly.
std::string unexpected_failure_text(std::string_view command, std::string_view what);

}  // namespace halvicor
