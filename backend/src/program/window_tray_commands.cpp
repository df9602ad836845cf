#include "program/command_table.gen.hpp"
#include "program/exit_cleanup.hpp"
#include "program/window_tray.hpp"

namespace halvicor::commands {

CommandReply set_tray_labels(CommandContext& ctx, SetTrayLabelsArgs args) {
  if (!ctx.app.has_tray(kMainTrayId)) return CommandReply::failure("the tray icon is not available");
  auto replaced = ctx.app.set_tray_menu(kMainTrayId, tray_menu(args.labels));
  if (!replaced.ok()) return CommandReply::failure(replaced.error());
  return ReplyJson(nullptr);
}

// The restart ends this process: whatever this answers is not expected to arrive.
CommandReply relaunch(CommandContext& ctx) {
  exit_cleanup(ctx.state);
  ctx.app.request_restart();
  return ReplyJson(nullptr);
}

}  // namespace halvicor::commands
