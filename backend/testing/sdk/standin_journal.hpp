#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace halvicor::standin {

// Appends one line to the file named by HALVICOR_SDK_JOURNAL, if set. The
// journal is for tests only: it copies everything the stand-in receives,
// keys included, as the test configurations carry no real secrets.
void journal(const nlohmann::ordered_json& entry);

// For the journal: a C string or null, a UTF-16 string or null, a pointer as hex.
nlohmann::ordered_json text_or_null(const char* text);
nlohmann::ordered_json text_or_null(const char16_t* text);
std::string pointer_text(const void* pointer);

}  // namespace halvicor::standin
