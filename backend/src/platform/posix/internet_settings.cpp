/*
 * Keeps the settings in one JSON file, whose path comes from the environment or the temporary
 * folder. Opening a key loads the store once to check it, and the key then holds just the path:
 * its methods load the file afresh on each call, and changes go back through save. Loading, saving
 * and the key's methods return 0 for success and an error number otherwise. The entries "failOpen"
 * and "failWrite" in the same file make opening or writing report a chosen code.
 */
#include "platform/internet_settings.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "platform/temp_dir.hpp"

namespace halvicor::platform {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr std::uint32_t kErrorCorruptStore = 1009;  // ERROR_BADDB

fs::path store_path() {
  // A variable that is set but empty counts as unset.
  if (const char* named = std::getenv("HALVICOR_INTERNET_SETTINGS"); named != nullptr && *named != '\0') {
    return named;
  }
  return temp_directory() / "internet-settings.json";
}

std::uint32_t load(const fs::path& path, json& store) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return errno == ENOENT ? kErrorNotFound : static_cast<std::uint32_t>(errno);
  std::stringstream text;
  text << in.rdbuf();
  // With exceptions off, malformed text parses to a discarded value, which is not an object and so
  // ends as kErrorCorruptStore.
  store = json::parse(text.str(), nullptr, false);
  if (!store.is_object()) return kErrorCorruptStore;
  // A store without "values" is taken as empty; the file itself gains the entry at the next save.
  if (!store.contains("values")) store["values"] = json::object();
  return store["values"].is_object() ? 0 : kErrorCorruptStore;
}

// Replaces the file as a whole, so that a reader never sees half of it.
std::uint32_t save(const fs::path& path, const json& store) {
  fs::path staging = path;
  // The staging file lies in the target's own folder, so the rename stays within one file system.
  // The block below closes the stream before that rename.
  staging += ".new";
  {
    std::ofstream out(staging, std::ios::binary | std::ios::trunc);
    if (!out) return static_cast<std::uint32_t>(errno);
    out << store.dump(2) << '\n';
    if (!out.flush()) return static_cast<std::uint32_t>(errno);
  }
  std::error_code ec;
  fs::rename(staging, path, ec);
  return ec ? static_cast<std::uint32_t>(ec.value()) : 0;
}

// Two lowercase digits per byte, high half first: 0x3c gives 3 and 12, so "3c".
std::string to_hex(std::span<const std::byte> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (auto b : bytes) {
    hex += kDigits[std::to_integer<unsigned>(b) >> 4];
    hex += kDigits[std::to_integer<unsigned>(b) & 0x0F];
  }
  return hex;
}

bool from_hex(const std::string& hex, std::string& bytes) {
  if (hex.size() % 2 != 0) return false;
  bytes.clear();
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    try {
      std::size_t used = 0;
      auto value = std::stoul(hex.substr(i, 2), &used, 16);
      // For "1g" the conversion stops after one character, so the text is refused.
      if (used != 2) return false;
      bytes += static_cast<char>(value);
    } catch (const std::exception&) {
      return false;
    }
  }
  return true;
}

class FileBackedKey final : public InternetSettingsKey {
 public:
  explicit FileBackedKey(fs::path path) : path_(std::move(path)) {}

  std::uint32_t value_size(std::string_view name, std::uint32_t& size) override {
    std::string data;
    if (auto failed = find(name, data)) return failed;
    size = static_cast<std::uint32_t>(data.size());
    return 0;
  }

  std::uint32_t read_value(std::string_view name, std::span<std::byte> buffer, std::uint32_t& size) override {
    std::string data;
    if (auto failed = find(name, data)) return failed;
    // Set before the buffer check, so a caller that gets kErrorMoreData learns the room it needs:
    // 12 bytes of data and a buffer of 8 give size 12 and no copy.
    size = static_cast<std::uint32_t>(data.size());
    if (data.size() > buffer.size()) return kErrorMoreData;
    std::memcpy(buffer.data(), data.data(), data.size());
    return 0;
  }

  std::uint32_t write_value(std::string_view name, std::uint32_t type, std::span<const std::byte> data) override {
    json store;
    if (auto failed = load(path_, store)) return failed;
    if (auto rule = store.find("failWrite"); rule != store.end() && rule->is_object()) {
      // A number listed under this value's name is returned as it is, before the store is changed
      // or saved.
      if (auto code = rule->find(std::string(name)); code != rule->end() && code->is_number_unsigned()) {
        return code->get<std::uint32_t>();
      }
    }
    store["values"][std::string(name)] = {{"type", type}, {"data", to_hex(data)}};
    return save(path_, store);
  }

  std::uint32_t delete_value(std::string_view name) override {
    json store;
    if (auto failed = load(path_, store)) return failed;
    if (store["values"].erase(std::string(name)) == 0) return kErrorNotFound;
    return save(path_, store);
  }

 private:
  std::uint32_t find(std::string_view name, std::string& data) {
    json store;
    if (auto failed = load(path_, store)) return failed;
    auto value = store["values"].find(std::string(name));
    if (value == store["values"].end()) return kErrorNotFound;
    if (!value->is_object() || !value->contains("data") || !(*value)["data"].is_string() ||
        !from_hex((*value)["data"].get<std::string>(), data)) {
      return kErrorCorruptStore;
    }
    return 0;
  }

  fs::path path_;
};

}  // namespace

OpenedSettingsKey open_internet_settings() {
  auto path = store_path();
  json store;
  if (auto failed = load(path, store)) return {nullptr, failed};
  if (auto rule = store.find("failOpen"); rule != store.end() && rule->is_number_unsigned()) {
    return {nullptr, rule->get<std::uint32_t>()};
  }
  return {std::make_unique<FileBackedKey>(std::move(path)), 0};
}

void announce_internet_option(std::uint32_t option) noexcept {
  try {
    auto path = store_path();
    json store;
    if (load(path, store) != 0) return;
    // Notices are kept in call order, repeats included. A store that cannot be loaded drops the
    // notice, since the caller gets no result.
    if (!store.contains("notices") || !store["notices"].is_array()) store["notices"] = json::array();
    store["notices"].push_back(option);
    (void)save(path, store);
  } catch (...) {
  }
}

}  // namespace halvicor::platform
