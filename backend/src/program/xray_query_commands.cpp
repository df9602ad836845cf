// The short runs of the held core's executable: its statistics and its version.
#include "program/command_table.gen.hpp"
#include "program/sdk_state.hpp"
#include "proxy/xray_process.hpp"
#include "proxy/xray_queries.hpp"

namespace halvicor::commands {

CommandReply xray_stats(CommandContext& ctx) {
  auto inner = ctx.state.lock();
  if (!inner->xray) return CommandReply::failure("no xray session");
  auto traffic = proxy::query_xray_traffic(*inner->xray);
  if (!traffic.ok()) return CommandReply::failure(traffic.error());
  return ReplyJson{{"uplink", traffic.value().uplink}, {"downlink", traffic.value().downlink}};
}

CommandReply xray_core_status(CommandContext&) { return proxy::core_status_reply(proxy::locate_xray()); }

}  // namespace halvicor::commands
