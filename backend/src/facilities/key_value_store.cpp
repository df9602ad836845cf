/*
 * Holds one JSON object in memory and mirrors it to a file. load() replaces the object from disk,
 * and lookups then read memory only. set(), clear() and an erase() that removed something change
 * the object first and then have save() write all of it out again.
 */
#include "facilities/key_value_store.hpp"

#include <fstream>
#include <sstream>

#include "app/json_text.hpp"
#include "log/core_log.hpp"
#include "platform/atomic_file.hpp"

namespace halvicor::facilities {

bool is_plain_store_name(std::string_view name) {
  if (name.empty() || name == "." || name == ".." || name.size() > 255) return false;
  // The count of 4 makes the NUL part of the searched set; without it the literal would end there
  // as a C string. The colon rules out names such as "C:x".
  return name.find_first_of("/\\:\0", 0, 4) == std::string_view::npos;
}

Result<Unit> KeyValueStore::load() {
  std::ifstream in(path_, std::ios::binary);
  if (!in) {
    entries_ = nlohmann::ordered_json::object();
    return Unit{};
  }
  std::ostringstream text;
  text << in.rdbuf();
  // With exceptions turned off, bad JSON comes back as a discarded value, handled below.
  auto parsed = nlohmann::ordered_json::parse(text.str(), nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) {
    auto aside = path_;
    aside += ".damaged";
    std::error_code ec;
    std::filesystem::rename(path_, aside, ec);
    append_core_log("store: " + path_.filename().string() + " was damaged; kept as " + aside.filename().string());
    entries_ = nlohmann::ordered_json::object();
    return Unit{};
  }
  entries_ = std::move(parsed);
  return Unit{};
}

Result<Unit> KeyValueStore::save() const {
  // Text that is not valid UTF-8 is written with replacement characters instead of making dump()
  // throw.
  return platform::write_file_atomically(path_, entries_.dump(2, ' ', false, nlohmann::json::error_handler_t::replace));
}

std::optional<nlohmann::json> KeyValueStore::get(const std::string& key) const {
  auto it = entries_.find(key);
  if (it == entries_.end()) return std::nullopt;
  return nlohmann::json::parse(it->dump());
}

Result<Unit> KeyValueStore::set(const std::string& key, nlohmann::json value) {
  entries_[key] = nlohmann::ordered_json::parse(to_json_text(value));
  return save();
}

Result<bool> KeyValueStore::erase(const std::string& key) {
  bool existed = entries_.erase(key) > 0;
  // A missing key changes nothing, so the file is not rewritten.
  if (!existed) return false;
  auto saved = save();
  if (!saved.ok()) return Result<bool>::failure(saved.error());
  return true;
}

Result<Unit> KeyValueStore::clear() {
  entries_ = nlohmann::ordered_json::object();
  return save();
}

}  // namespace halvicor::facilities
