// connect: brings a WireGuard tunnel up through the SDK in place of whatever
// carried traffic before.
#include <fmt/format.h>

#include <utility>

#include "base/product.gen.hpp"
#include "log/core_log.hpp"
#include "program/command_table.gen.hpp"
#include "program/engine_switch.hpp"
#include "tunnel/active_tunnel.hpp"
#include "tunnel_config/tunnel_settings.hpp"

namespace halvicor::tunnel {
namespace {

// Everything start_new_tunnel needs, worked out before the state is locked and not changed
// afterwards.
struct TunnelPlan {
  TunnelConfig config;
  Mode mode = Mode::Kernel;
  bool kill_switch = false;
  SdkExtraSettings extra;
  std::optional<AmneziaConfig> junk;
  std::string address;
};

// The arguments' defaults, the merged settings and the plan line in the log.
TunnelPlan make_plan(TunnelConfig config, const commands::ConnectArgs& args) {
  const SplitTunnel split = args.split.value_or(SplitTunnel{});
  TunnelPlan plan;
  plan.mode = args.mode.value_or(Mode::Kernel);
  plan.kill_switch = args.kill_switch.value_or(false);
  // Both the call's junk settings and the config's own go into the merge; an empty result means
  // the tunnel is created without any.
  plan.junk = merge_junk_settings(args.junk.value_or(JunkConfig{}), config.amnezia);
  auto apps = resolve_app_lists(split, config.extra);
  plan.extra.allowed_apps = std::move(apps.allowed);
  plan.extra.disallowed_apps = std::move(apps.disallowed);
  plan.extra.ignored_ips = collect_excluded_ips(split.excluded_ips, config.extra);
  plan.address = first_address_ip(config.interface.address);
  append_core_log(fmt::format(
      "connect: mode={} endpoint={} AllowedIPs={} split={} apps=[{}] blocked=[{}] excluded_ips=[{}] junk={}",
      to_string(plan.mode), config.peer.endpoint, config.peer.allowed_ips, to_string(split.mode),
      plan.extra.allowed_apps.value_or(""), plan.extra.disallowed_apps.value_or(""),
      plan.extra.ignored_ips.value_or(""), plan.junk ? "true" : "false"));
  // Moved last, because the merges, the address and the log line above still read config.
  plan.config = std::move(config);
  return plan;
}

// A tunnel that failed half-way is dropped and its handle given back.
Result<SdkHandle> abandon(const SdkLibrary& sdk, Mode mode, const SdkHandle& handle, std::string failure) {
  // The drop needs the handle, so the release comes second. The results of both calls are ignored:
  // the caller gets the failure that led here.
  sdk.drop_tunnel(mode, handle, false);
  sdk.release_handle(mode, handle);
  return Result<SdkHandle>::failure(std::move(failure));
}

// Runs the SDK steps in order: handle, tunnel, kill switch, start. Once the handle exists, a
// failure in any of these goes through abandon, so the caller receives either a started tunnel or
// an error with nothing to release.
Result<SdkHandle> start_new_tunnel(const SdkLibrary& sdk, const TunnelPlan& plan) {
  auto handle = sdk.get_handle_ex(plan.mode);
  if (!handle.ok()) return handle;
  const auto& h = handle.value();
  auto created =
      sdk.create_sdk_tunnel(plan.mode, h, kProductName, plan.config.interface, plan.config.peer, plan.extra, plan.junk);
  if (!created.ok()) return abandon(sdk, plan.mode, h, created.error());
  // The lock is set before the start, and failing to set it ends the attempt, so a tunnel never
  // comes up without a kill switch that was asked for.
  if (plan.kill_switch) {
    auto locked = sdk.set_network_lock_mode(plan.mode, h, true);
    if (!locked.ok()) {
      append_core_log("connect: kill switch unavailable: " + locked.error());
      return abandon(sdk, plan.mode, h, locked.error());
    }
  }
  if (auto started = sdk.start_tunnel(plan.mode, h); !started.ok()) {
    return abandon(sdk, plan.mode, h, started.error());
  }
  // The tunnel is already up here, so a failure is only logged and the connect still succeeds.
  if (auto dropped = sdk.drop_all_tcp_sockets(plan.mode, h); !dropped.ok()) {
    append_core_log("connect: drop_all_tcp_sockets failed (non-fatal): " + dropped.error());
  }
  return handle;
}

// Parses and plans without the lock, then holds it from the checks until the new tunnel is
// recorded. The reply is the tunnel's local address.
CommandReply connect_tunnel(SdkState& state, const commands::ConnectArgs& args) {
  auto parsed = parse_wg_config(args.config_text);
  if (!parsed.ok()) return CommandReply::failure(parsed.error());
  const TunnelPlan plan = make_plan(std::move(parsed.value()), args);

  auto inner = state.lock();
  // exit_cleanup sets this flag under the same lock, so a connect that was waiting for it cannot
  // bring a tunnel up after the clean-up.
  if (inner->exiting) return CommandReply::failure("the program is exiting");
  if (!inner->sdk) return CommandReply::failure(inner->sdk_error);
  // A config that does not parse or a missing SDK has returned by now, leaving the current
  // connection alone. A failure from here on does not bring the earlier one back.
  if (auto cleared = clear_way_for_tunnel(*inner); !cleared.ok()) return CommandReply::failure(cleared.error());
  auto handle = start_new_tunnel(*inner->sdk, plan);
  if (!handle.ok()) return CommandReply::failure(handle.error());
  // Recorded only after a successful start; on failure abandon has already released the handle.
  inner->tunnel = ActiveTunnel{plan.address, std::move(handle.value()), plan.mode};
  append_core_log(fmt::format("connect: tunnel up (local ip {})", plan.address));
  return ReplyJson(plan.address);
}

}  // namespace
}  // namespace halvicor::tunnel

namespace halvicor::commands {

using tunnel::connect_tunnel;

// The body waits on nothing: it holds the state on this worker from the lock to
// its answer, as the SDK calls require.
asio::awaitable<CommandReply> connect(CommandContext& ctx, ConnectArgs args) {
  co_return connect_tunnel(ctx.state, args);
}

}  // namespace halvicor::commands
