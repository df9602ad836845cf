/*
 * Sets the minimize-to-tray flag from the command's argument and answers JSON null; no failure is
 * reported.
 */
#include "app/minimize_to_tray.hpp"
#include "program/command_table.gen.hpp"

namespace halvicor::commands {

CommandReply set_minimize_to_tray(CommandContext&, SetMinimizeToTrayArgs args) {
  set_minimize_to_tray_flag(args.enabled);
  return nlohmann::json(nullptr);
}

}  // namespace halvicor::commands
