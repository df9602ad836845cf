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

asio::awaitable<CommandReply> probe_routes(CommandContext&, ProbeRoutesArgs) {
  co_return not_implemented("probe_routes");
}

}  // namespace halvicor::commands
