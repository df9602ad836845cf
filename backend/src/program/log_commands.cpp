/*
 * Serves the log commands: adding a line, giving the log's path, and opening or revealing the
 * file. A success with nothing to return is answered with null.
 */
#include "log/core_log.hpp"
#include "platform/log_file.hpp"
#include "platform/path_text.hpp"
#include "program/command_table.gen.hpp"

namespace halvicor::commands {

CommandReply log_line(CommandContext&, LogLineArgs args) {
  // The prefix marks lines that came in through this command.
  append_core_log("ui: " + args.message);
  return nlohmann::json(nullptr);
}

// Gives the path without creating the file, unlike open_log and reveal_log.
CommandReply log_file_path(CommandContext&) { return nlohmann::json(platform::path_text(core_log_path())); }

namespace {

// Something must exist to open even before the first line was written.
std::filesystem::path ensure_log_file() {
  auto path = core_log_path();
  platform::touch_file(path);
  return path;
}

CommandReply unit_reply(const Result<Unit>& result) {
  if (!result.ok()) return CommandReply::failure(result.error());
  return nlohmann::json(nullptr);
}

}  // namespace

CommandReply open_log(CommandContext& ctx) { return unit_reply(ctx.app.open_path(ensure_log_file())); }

CommandReply reveal_log(CommandContext& ctx) { return unit_reply(ctx.app.reveal_path(ensure_log_file())); }

}  // namespace halvicor::commands
