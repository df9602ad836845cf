// Commands whose bodies have not been written yet. Each answers with the same
// rejection until its body replaces the definition here.
#include <fmt/format.h>

#include "app/command_table.gen.hpp"

namespace halvicor::commands {
namespace {

CommandReply not_implemented(std::string_view name) {
  return CommandReply::failure(fmt::format("not implemented: {}", name));
}

}  // namespace

asio::awaitable<CommandReply> connect(CommandContext&, ConnectArgs) { co_return not_implemented("connect"); }
CommandReply disconnect(CommandContext&) { return not_implemented("disconnect"); }
CommandReply connection_status(CommandContext&) { return not_implemented("connection_status"); }
CommandReply tunnel_stats(CommandContext&) { return not_implemented("tunnel_stats"); }
CommandReply reset_network_lock(CommandContext&) { return not_implemented("reset_network_lock"); }
CommandReply quit_app(CommandContext&) { return not_implemented("quit_app"); }
CommandReply xray_start(CommandContext&, XrayStartArgs) { return not_implemented("xray_start"); }
CommandReply xray_stop(CommandContext&) { return not_implemented("xray_stop"); }
CommandReply xray_status(CommandContext&) { return not_implemented("xray_status"); }
CommandReply xray_stats(CommandContext&) { return not_implemented("xray_stats"); }
CommandReply xray_core_status(CommandContext&) { return not_implemented("xray_core_status"); }
asio::awaitable<CommandReply> probe_routes(CommandContext&, ProbeRoutesArgs) {
  co_return not_implemented("probe_routes");
}
CommandReply set_tray_labels(CommandContext&, SetTrayLabelsArgs) { return not_implemented("set_tray_labels"); }
CommandReply relaunch(CommandContext&) { return not_implemented("relaunch"); }

}  // namespace halvicor::commands
