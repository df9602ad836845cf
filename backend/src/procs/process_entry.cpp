#include "procs/process_entry.hpp"

namespace halvicor::procs {
namespace {

nlohmann::ordered_json text_or_null(const std::optional<std::string>& text) {
  return text ? nlohmann::ordered_json(*text) : nlohmann::ordered_json(nullptr);
}

}  // namespace

nlohmann::ordered_json to_json(const ProcessEntry& entry) {
  return {
      {"pid", entry.pid}, {"name", entry.name}, {"path", text_or_null(entry.path)}, {"icon", text_or_null(entry.icon)}};
}

}  // namespace halvicor::procs
