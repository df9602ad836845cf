#pragma once

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "app/command_context.hpp"

namespace halvicor::facilities {

// The desktop facilities the page calls by "facility|operation". A handler
// answers through `respond` exactly once, on the main thread; the permission
// check happens before a call gets here.
class FacilityHost {
 public:
  using Handler = std::function<void(const nlohmann::json& args, Responder respond)>;

  void add(const std::string& name, Handler handler) { handlers_[name] = std::move(handler); }

  // A synchronous operation: its answer is its return value.
  void add_sync(const std::string& name, std::function<CommandReply(const nlohmann::json&)> operation);

  // Granted operations that have no handler answer "not implemented: {name}".
  void call(const std::string& name, const nlohmann::json& args, Responder respond) const;

 private:
  std::map<std::string, Handler> handlers_;
};

// Argument helpers shared by the facilities: a missing or mistyped argument
// throws ArgError with "invalid args `{key}` for command `{name}`: ...".
std::string text_arg(const nlohmann::json& args, std::string_view key, std::string_view operation);

}  // namespace halvicor::facilities
