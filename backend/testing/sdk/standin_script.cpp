#include "standin_script.hpp"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "standin_journal.hpp"

namespace halvicor::standin {
namespace {

// Empty fields in the middle count, a trailing one does not: "1,,3" gives three parts, "1,2,"
// gives two and empty text gives none.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  std::string part;
  while (std::getline(in, part, separator)) parts.push_back(part);
  return parts;
}

std::vector<sdk_abi::SdkEventRecord> scripted_events() {
  std::vector<sdk_abi::SdkEventRecord> events;
  auto text = script_text("HALVICOR_SDK_EVENTS");
  if (!text) return events;
  for (const auto& item : split(*text, ';')) {
    auto fields = split(item, ',');
    // A malformed item is skipped and the rest still count: "1,2,3;4,5" yields one event.
    if (fields.size() != 3) continue;
    events.push_back({static_cast<std::uint32_t>(std::strtoul(fields[0].c_str(), nullptr, 10)),
                      static_cast<std::uint32_t>(std::strtoul(fields[1].c_str(), nullptr, 10)),
                      std::strtoull(fields[2].c_str(), nullptr, 10)});
  }
  return events;
}

}  // namespace

std::optional<std::string> script_text(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

// Text that is set but does not start with a number yields 0, not the fallback.
std::int64_t scripted_result(std::string_view export_name, std::int64_t fallback) {
  auto text = script_text("HALVICOR_SDK_RESULT_" + std::string(export_name));
  if (!text) return fallback;
  return std::strtoll(text->c_str(), nullptr, 10);
}

namespace {

// A state file wins, so that a test can move the counters of a running program.
std::optional<std::string> state_text() {
  if (auto path = script_text("HALVICOR_SDK_STATE_FILE")) {
    std::ifstream in(*path);
    std::string line;
    // A file that cannot be opened or has no line falls through to the plain variable.
    if (in && std::getline(in, line)) return line;
  }
  return script_text("HALVICOR_SDK_STATE");
}

}  // namespace

// "0,10,20,nan,5" fills the five fields in order, with strtof reading "nan" as a NaN; four or six
// fields count as no script at all.
std::optional<sdk_abi::SdkTunnelState> scripted_state() {
  auto text = state_text();
  if (!text) return std::nullopt;
  auto fields = split(*text, ',');
  if (fields.size() != 5) return std::nullopt;
  return sdk_abi::SdkTunnelState{std::strtoll(fields[0].c_str(), nullptr, 10),
                                 std::strtoull(fields[1].c_str(), nullptr, 10),
                                 std::strtoull(fields[2].c_str(), nullptr, 10), std::strtof(fields[3].c_str(), nullptr),
                                 static_cast<std::int32_t>(std::strtol(fields[4].c_str(), nullptr, 10))};
}

void fire_scripted_callbacks(std::string_view export_name, sdk_abi::LogCallback log, sdk_abi::EventCallback event) {
  // An unset variable compares unequal to every name, so nothing fires or is journaled then.
  if (script_text("HALVICOR_SDK_CALLBACK_AT") != std::string(export_name)) return;
  auto text = script_text("HALVICOR_SDK_LOG_TEXT");
  auto events = scripted_events();
  // The log text goes first, then the events in script order; a null callback is passed over.
  auto fire = [&] {
    if (text && log != nullptr) log(text->c_str());
    for (const auto& record : events) {
      if (event != nullptr) event(&record);
    }
  };
  const bool own_thread = script_text("HALVICOR_SDK_CALLBACK_THREAD") != std::string("caller");
  if (own_thread) {
    // The caller stays inside the export until the callbacks are done, as it
    // would while the real SDK reports from its worker threads.
    std::thread worker(fire);
    // The worker uses this function's locals by reference, so they must outlive it.
    worker.join();
  } else {
    fire();
  }
  // Written after the callbacks have returned; it records what was scripted, even where a callback
  // was null.
  journal({{"callbacks", std::string(export_name)},
           {"thread", own_thread ? "own" : "caller"},
           {"log", text.has_value()},
           {"events", events.size()}});
}

}  // namespace halvicor::standin
