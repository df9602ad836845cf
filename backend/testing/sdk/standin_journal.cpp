/*
 * Appends test records to a file as compact JSON lines, and turns C strings, UTF-16 text and
 * pointers into values such a record can hold.
 */
#include "standin_journal.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "base/utf8_text.hpp"

namespace halvicor::standin {

void journal(const nlohmann::ordered_json& entry) {
  const char* path = std::getenv("HALVICOR_SDK_JOURNAL");
  if (path == nullptr || *path == '\0') return;
  // Invalid UTF-8 is replaced instead of making dump() throw; line breaks inside strings are
  // escaped, so one entry stays one line.
  const std::string line = entry.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  std::FILE* file = std::fopen(path, "ab");
  if (file == nullptr) return;
  // Unbuffered: one write per line keeps lines from different threads apart.
  std::setvbuf(file, nullptr, _IONBF, 0);
  (void)std::fwrite(line.data(), 1, line.size(), file);
  std::fclose(file);
}

nlohmann::ordered_json text_or_null(const char* text) {
  // Null stays distinct from an empty string in the journal.
  if (text == nullptr) return nullptr;
  return std::string(text);
}

nlohmann::ordered_json text_or_null(const char16_t* text) {
  if (text == nullptr) return nullptr;
  return utf16_to_utf8(text);
}

std::string pointer_text(const void* pointer) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%jx", static_cast<std::uintmax_t>(reinterpret_cast<std::uintptr_t>(pointer)));
  return text;
}

}  // namespace halvicor::standin
