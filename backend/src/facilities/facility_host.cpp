/*
 * Maps operation names to handlers and runs them by name. An unknown name, or an ArgError thrown
 * by a handler, becomes a failure reply; add_sync wraps a plain function into the same handler
 * form.
 */
#include "facilities/facility_host.hpp"

#include "app/command_args.hpp"

namespace halvicor::facilities {

void FacilityHost::add_sync(const std::string& name, std::function<CommandReply(const nlohmann::json&)> operation) {
  add(name, [operation = std::move(operation)](const nlohmann::json& args, const Responder& respond) {
    respond(operation(args));
  });
}

void FacilityHost::call(const std::string& name, const nlohmann::json& args, Responder respond) const {
  auto handler = handlers_.find(name);
  if (handler == handlers_.end()) {
    respond(CommandReply::failure("not implemented: " + name));
    return;
  }
  try {
    handler->second(args, respond);
  } catch (const ArgError& e) {
    // This covers only what is thrown before the handler returns; work it started elsewhere must
    // report its own errors.
    respond(CommandReply::failure(e.what()));
  }
}

std::string text_arg(const nlohmann::json& args, std::string_view key, std::string_view operation) {
  return read_arg<std::string>(args, key, operation);
}

}  // namespace halvicor::facilities
