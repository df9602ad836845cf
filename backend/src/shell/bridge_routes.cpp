/*
 * Binds the bridge's three routes to the live command context, facilities and page.
 */
#include "shell/bridge_routes.hpp"

#include "program/dispatcher.hpp"
#include "shell/facilities.hpp"
#include "shell/web_page.hpp"

namespace halvicor::shell {

BridgeRoutes bridge_routes(CommandContext& ctx, Facilities& facilities, WebPage& page) {
  // The lambdas hold references, so all three objects must outlive the returned routes; both
  // origins are read again on every call.
  return {
      .from_embedded_page = [&page] { return page.current_origin() == page.trusted_origin(); },
      .command = [&ctx](std::string_view name, nlohmann::json args,
                        Responder respond) { return invoke_handler(ctx, name, std::move(args), std::move(respond)); },
      .facility = [&facilities, &page](const std::string& name, const nlohmann::json& args,
                                       Responder respond) { facilities.call(name, args, page, std::move(respond)); },
  };
}

}  // namespace halvicor::shell
