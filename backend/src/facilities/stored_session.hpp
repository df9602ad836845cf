#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace halvicor::facilities {

// Whether the page's signed-in session is kept in its store file, as far as
// the file tells: unknown when the file is there but cannot be read as a store.
enum class StoredSession { absent, present, unknown };

// Reads `key` of the store file without changing anything on disk (unlike
// loading the store, which puts a damaged file aside): the store facility
// still finds the file as it was. Absent when the file does not exist or the
// key is missing or null; present when the key holds any other value.
StoredSession read_stored_session(const std::filesystem::path& store_file, std::string_view key);

// The page's document with its stored-session meta element, written by the
// page build as <meta name="NAME" content="unread"> with the shared meta name
// (or closed with " />"), set to content "absent", "present" or "unknown".
// Only the first such element changes; a document without one is returned as
// it is.
std::string with_stored_session(std::string_view document, StoredSession state);

}  // namespace halvicor::facilities
