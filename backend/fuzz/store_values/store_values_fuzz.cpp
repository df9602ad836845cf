// The store facility driven by a list of operations, each [name, key, value]:
// values of any depth reach it (the parser builds them without recursion), and
// what it answers is checked against a plain map of what was stored.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>

#include "facilities/store_facility.hpp"
#include "fuzz_input.hpp"

namespace {

using halvicor::fuzz::fail;
using nlohmann::json;
namespace fs = std::filesystem;

// Every change is flushed to disk: a memory-backed folder keeps runs fast.
const fs::path& store_folder() {
  // Built once per process, at the first call; the process id in the name keeps fuzzers running
  // side by side out of each other's files.
  static const fs::path folder = [] {
    fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    auto made = base / ("halvicor-store-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(made);
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(store_folder(), ignored);
    });
    return made;
  }();
  return folder;
}

// The reply must arrive before host.call returns, since the callback writes it into a local by
// reference; none by then ends the run.
halvicor::CommandReply call(const halvicor::facilities::FacilityHost& host, const std::string& name, const json& args) {
  std::optional<halvicor::CommandReply> reply;
  host.call(name, args, [&](halvicor::CommandReply r) { reply = std::move(r); });
  if (!reply) fail("an operation did not answer");
  return std::move(*reply);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  json operations;
  try {
    operations = json::parse(halvicor::fuzz::as_text({data, size}));
  } catch (const json::exception&) {
    return 0;
  }
  if (!operations.is_array()) return 0;

  std::error_code ignored;
  // The map starts empty, so a file left by the previous input would make the first reads disagree
  // with it.
  fs::remove(store_folder() / "fuzz.json", ignored);
  halvicor::facilities::FacilityHost host;
  halvicor::facilities::register_store_facility(host, store_folder());
  std::map<std::string, json> stored;

  for (auto& operation : operations) {
    if (!operation.is_array() || operation.empty() || !operation[0].is_string()) continue;
    const auto name = "store|" + operation[0].get<std::string>();
    // ["set", "a", 1] becomes store|set with path fuzz.json, key "a" and value 1. Missing parts
    // are left out, not sent as null.
    json args = {{"path", "fuzz.json"}};
    if (operation.size() > 1) args["key"] = std::move(operation[1]);
    if (operation.size() > 2) args["value"] = std::move(operation[2]);
    auto reply = call(host, name, args);
    // Points into args, so args must outlive its use. Null for a missing or non-string key, and
    // such an operation is then neither mirrored nor checked.
    const auto* key =
        args.contains("key") && args["key"].is_string() ? &args["key"].get_ref<const std::string&>() : nullptr;

    // Only an accepted set reaches the map; one accepted without a value must read back as null.
    if (name == "store|set" && reply.ok() && key != nullptr) {
      stored[*key] = args.contains("value") ? std::move(args["value"]) : json(nullptr);
    } else if (name == "store|get" && reply.ok() && key != nullptr) {
      auto it = stored.find(*key);
      bool exists = it != stored.end();
      if (reply.value()["exists"] != exists || (exists && json(reply.value()["value"]) != it->second)) {
        fail("get does not give back what was set");
      }
    } else if (name == "store|delete" && reply.ok() && key != nullptr) {
      // The erase is part of the check: it updates the map and tells whether the key was there.
      if (reply.value() != (stored.erase(*key) > 0)) fail("delete disagrees about the key");
    } else if ((name == "store|clear" || name == "store|reset") && reply.ok()) {
      stored.clear();
    } else if (name == "store|length" && reply.ok() && reply.value() != stored.size()) {
      // Setting "a" twice and then asking for the length must give 1, as the map holds a key once.
      fail("length disagrees with what was stored");
    }
  }
  return 0;
}
