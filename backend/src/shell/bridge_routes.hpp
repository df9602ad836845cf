#pragma once

#include "app/command_context.hpp"
#include "shell/bridge.hpp"

namespace halvicor::shell {

class Facilities;
class WebPage;

// The program's routes for the bridge: its commands, the desktop facilities,
// and calls accepted only while `page` shows the embedded origin.
BridgeRoutes bridge_routes(CommandContext& ctx, Facilities& facilities, WebPage& page);

}  // namespace halvicor::shell
