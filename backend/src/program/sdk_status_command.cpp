/*
 * Reads the SDK facts under the state lock, which is released before the reply is built from them.
 */
#include "program/command_table.gen.hpp"
#include "program/sdk_state.hpp"
#include "tunnel/sdk_status.hpp"

namespace halvicor::commands {

CommandReply sdk_status(CommandContext& ctx) {
  const auto facts = tunnel::sdk_status_facts(*ctx.state.lock());
  return tunnel::sdk_status_reply(facts, tunnel::current_sdk_search_places());
}

}  // namespace halvicor::commands
