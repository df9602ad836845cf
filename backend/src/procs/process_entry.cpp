/*
 * Writes a process entry as a JSON object whose keys keep the order of assignment below, as
 * ordered_json preserves insertion order.
 */
#include "procs/process_entry.hpp"

namespace halvicor::procs {
namespace {

// An empty string stays a string; only an absent value becomes null.
nlohmann::ordered_json text_or_null(std::optional<std::string>&& text) {
  return text ? nlohmann::ordered_json(std::move(*text)) : nlohmann::ordered_json(nullptr);
}

}  // namespace

nlohmann::ordered_json to_json(ProcessEntry entry) {
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  json["pid"] = entry.pid;
  json["name"] = std::move(entry.name);
  json["path"] = text_or_null(std::move(entry.path));
  json["icon"] = text_or_null(std::move(entry.icon));
  return json;
}

}  // namespace halvicor::procs
