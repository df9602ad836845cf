/*
 * Registers the commands through which callers use the key-value stores and the data protection of
 * texts. A store command passes through a shared wrapper: it names its store, OpenStores finds or
 * loads that store, and the command's body turns the outcome into a JSON reply. The handlers share
 * one OpenStores, so a change made by one command is seen by the next without reading the file
 * again. The two protection commands use only its folder.
 */
#include "facilities/store_facility.hpp"

#include <map>
#include <memory>

#include "app/command_args.hpp"
#include "app/json_depth.hpp"
#include "base/outside_text.hpp"
#include "facilities/key_value_store.hpp"
#include "platform/data_protection.hpp"

namespace halvicor::facilities {
namespace {

using nlohmann::json;

// Keeps one KeyValueStore per name, so that calls naming the same store work on the same entries
// in memory.
class OpenStores {
 public:
  explicit OpenStores(std::filesystem::path folder) : folder_(std::move(folder)) {}

  // The store named by the call's `path`, loaded on first use.
  Result<KeyValueStore*> open(const json& args, std::string_view operation) {
    auto name = text_arg(args, "path", operation);
    // Checked before the name is looked up or joined to the folder: "../a" holds a slash and is
    // refused here.
    if (!is_plain_store_name(name))
      return Result<KeyValueStore*>::failure("invalid store path: " + shown_outside_text(name));
    auto it = stores_.find(name);
    if (it == stores_.end()) {
      auto store = std::make_unique<KeyValueStore>(folder_ / name);
      // The store enters the map only after loading succeeds, so a failed load is not remembered
      // and the next call tries again.
      auto loaded = store->load();
      if (!loaded.ok()) return Result<KeyValueStore*>::failure(loaded.error());
      it = stores_.emplace(name, std::move(store)).first;
    }
    // The pointer stays good while this object lives: entries are never removed from the map, and
    // each store sits in its own allocation.
    return it->second.get();
  }

  [[nodiscard]] const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
  std::map<std::string, std::unique_ptr<KeyValueStore>> stores_;
};

// Success without a value is answered as JSON null.
CommandReply from(const Result<Unit>& result) {
  if (!result.ok()) return CommandReply::failure(result.error());
  return json(nullptr);
}

CommandReply from(const Result<std::string>& result) {
  if (!result.ok()) return CommandReply::failure(result.error());
  return json(result.value());
}

}  // namespace

void register_store_facility(FacilityHost& host, std::filesystem::path folder) {
  // Shared ownership keeps the stores alive for as long as a registered handler holds them, well
  // after this function has returned.
  auto stores = std::make_shared<OpenStores>(std::move(folder));

  // Each operation names its store; `with_store` opens it and hands it over.
  auto add = [&host, stores](const std::string& op, std::function<CommandReply(KeyValueStore&, const json&)> body) {
    // The handler outlives this function, so it captures copies; only `add` itself, used during
    // registration, refers to `host`. The op "get" is registered as "store|get".
    host.add_sync("store|" + op, [stores, op, body = std::move(body)](const json& args) {
      auto store = stores->open(args, "store|" + op);
      if (!store.ok()) return CommandReply::failure(store.error());
      return body(*store.value(), args);
    });
  };

  // The wrapper has already opened the store, which is all that this and "get_store" need. A store
  // that is already open is not read again; "reload" does that.
  add("load", [](KeyValueStore&, const json&) { return CommandReply(json(nullptr)); });
  add("get_store", [](KeyValueStore&, const json&) { return CommandReply(json(true)); });
  add("get", [](KeyValueStore& s, const json& args) {
    auto value = s.get(text_arg(args, "key", "store|get"));
    // "exists" tells a missing key from one that holds null, since "value" is null for both.
    return CommandReply(json{{"exists", value.has_value()}, {"value", value.value_or(json(nullptr))}});
  });
  add("has",
      [](KeyValueStore& s, const json& args) { return CommandReply(json(s.has(text_arg(args, "key", "store|has")))); });
  add("set", [](KeyValueStore& s, const json& args) {
    auto key = text_arg(args, "key", "store|set");
    auto value = args.find("value");
    // A call without "value" stores null, so the key exists afterwards.
    if (value == args.end()) return from(s.set(key, nullptr));
    // Storing copies and writes the value recursively: a deep one is refused
    // before either can use up the stack.
    if (nests_too_deep(*value)) throw ArgError(invalid_args_text("value", "store|set", too_deep_text()));
    return from(s.set(key, *value));
  });
  add("delete", [](KeyValueStore& s, const json& args) {
    auto erased = s.erase(text_arg(args, "key", "store|delete"));
    if (!erased.ok()) return CommandReply::failure(erased.error());
    return CommandReply(json(erased.value()));
  });
  add("clear", [](KeyValueStore& s, const json&) { return from(s.clear()); });
  // The same as "clear": no default values are kept here to go back to.
  add("reset", [](KeyValueStore& s, const json&) { return from(s.clear()); });
  add("keys", [](KeyValueStore& s, const json&) {
    json keys = json::array();
    // The ordered object gives keys in the order they were first inserted, not sorted; "values"
    // and "entries" walk it the same way, so their positions match.
    for (const auto& [key, value] : s.entries().items()) keys.push_back(key);
    return CommandReply(keys);
  });
  add("values", [](KeyValueStore& s, const json&) {
    json values = json::array();
    for (const auto& [key, value] : s.entries().items()) values.push_back(json::parse(value.dump()));
    return CommandReply(values);
  });
  add("entries", [](KeyValueStore& s, const json&) {
    json entries = json::array();
    for (const auto& [key, value] : s.entries().items())
      entries.push_back(json::array({key, json::parse(value.dump())}));
    return CommandReply(entries);
  });
  add("length", [](KeyValueStore& s, const json&) { return CommandReply(json(s.entries().size())); });
  // Replaces what is in memory with what the file holds now; if the file is gone, the store
  // becomes empty.
  add("reload", [](KeyValueStore& s, const json&) { return from(s.load()); });
  add("save", [](KeyValueStore& s, const json&) { return from(s.save()); });

  // Registered directly, not through `add`, because it works on the folder and needs no "path"
  // argument.
  host.add_sync("store|protect", [stores](const json& args) {
    return from(platform::protect_text(stores->folder(), text_arg(args, "text", "store|protect")));
  });
  host.add_sync("store|unprotect", [stores](const json& args) {
    return from(platform::unprotect_text(stores->folder(), text_arg(args, "text", "store|unprotect")));
  });
}

}  // namespace halvicor::facilities
