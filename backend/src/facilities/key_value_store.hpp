#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "base/result.hpp"

namespace halvicor::facilities {

// One key-value store file: a JSON object written as indented JSON. Every
// change is written at once and atomically, so a crash cannot lose it.
class KeyValueStore {
 public:
  explicit KeyValueStore(std::filesystem::path path) : path_(std::move(path)) {}

  // Reads the file; a missing file is an empty store. A damaged file is kept
  // aside (".damaged") and the store starts empty, so nothing is overwritten
  // unseen.
  Result<Unit> load();
  Result<Unit> save() const;

  [[nodiscard]] std::optional<nlohmann::json> get(const std::string& key) const;
  [[nodiscard]] bool has(const std::string& key) const { return entries_.contains(key); }
  Result<Unit> set(const std::string& key, nlohmann::json value);
  Result<bool> erase(const std::string& key);
  Result<Unit> clear();

  [[nodiscard]] const nlohmann::ordered_json& entries() const noexcept { return entries_; }
  [[nodiscard]] const std::filesystem::path& path() const noexcept { return path_; }

 private:
  std::filesystem::path path_;
  nlohmann::ordered_json entries_ = nlohmann::ordered_json::object();
};

// A store file name as the page gives it: one plain file name inside the
// store folder, never a path that leads elsewhere.
bool is_plain_store_name(std::string_view name);

}  // namespace halvicor::facilities
