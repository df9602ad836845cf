// The tunnel commands other than connect: short ones on the main thread,
// those that wait on the SDK on the pool for blocking work.

#include "program/command_table.gen.hpp"
#include "program/engine_switch.hpp"
#include "program/exit_cleanup.hpp"
#include "tunnel/sdk_json.hpp"

namespace halvicor::commands {
namespace {

using json = ReplyJson;

// A tunnel counts as active only when the SDK can be asked and says so.
bool tunnel_active(const tunnel::TunnelRecords& inner, const tunnel::ActiveTunnel& active) {
  if (!inner.sdk) return false;
  auto is_active =
      tunnel::resolve_sdk_export<sdk_abi::HandleResultFn>(inner.sdk->library(), active.mode, "get_tunnel_active");
  return is_active.ok() && is_active.value()(active.handle.get()) == 1;
}

}  // namespace

CommandReply disconnect(CommandContext& ctx) {
  auto inner = ctx.state.lock();
  if (auto down = take_both_engines_down(*inner); !down.ok()) return CommandReply::failure(down.error());
  return json(nullptr);
}

CommandReply connection_status(CommandContext& ctx) {
  auto inner = ctx.state.lock();
  if (!inner->tunnel) return json{{"connected", false}, {"active", false}, {"address", nullptr}};
  return json{
      {"connected", true}, {"active", tunnel_active(*inner, *inner->tunnel)}, {"address", inner->tunnel->address}};
}

CommandReply tunnel_stats(CommandContext& ctx) {
  auto inner = ctx.state.lock();
  if (!inner->tunnel) return CommandReply::failure("not connected");
  if (!inner->sdk) return CommandReply::failure(inner->sdk_error);
  auto state = inner->sdk->get_tunnel_state(inner->tunnel->mode, inner->tunnel->handle);
  if (!state.ok()) return CommandReply::failure(state.error());
  return tunnel::tunnel_stats_json(state.value());
}

CommandReply reset_network_lock(CommandContext& ctx) {
  auto inner = ctx.state.lock();
  if (!inner->sdk) return CommandReply::failure(inner->sdk_error);
  auto reset = inner->sdk->wg_reset_network_lock();
  if (!reset.ok()) return CommandReply::failure(reset.error());
  return json(nullptr);
}

CommandReply quit_app(CommandContext& ctx) {
  exit_cleanup(ctx.state);
  ctx.app.request_exit(0);
  return json(nullptr);
}

}  // namespace halvicor::commands
