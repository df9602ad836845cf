#include "facilities/stored_session.hpp"

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "base/product.gen.hpp"

namespace halvicor::facilities {
namespace {

constexpr std::string_view kUnread = "unread";

// The element up to its closing, which may be written ">" or " />".
std::string meta_element_start(std::string_view content) {
  std::string element = "<meta name=\"";
  element += kStoredSessionMetaName;
  element += "\" content=\"";
  element += content;
  element += '"';
  return element;
}

// The text the page's document carries.
std::string_view text_of(StoredSession state) {
  switch (state) {
    case StoredSession::absent:
      return "absent";
    case StoredSession::present:
      return "present";
    case StoredSession::unknown:
      break;
  }
  return "unknown";
}

}  // namespace

StoredSession read_stored_session(const std::filesystem::path& store_file, std::string_view key) {
  std::error_code ec;
  const auto status = std::filesystem::status(store_file, ec);
  if (status.type() == std::filesystem::file_type::not_found) return StoredSession::absent;
  // A folder in its place, or one that cannot be looked into: the store
  // facility will not read it as a store either.
  if (ec || status.type() != std::filesystem::file_type::regular) return StoredSession::unknown;

  std::ifstream in(store_file, std::ios::binary);
  if (!in) return StoredSession::unknown;
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const auto store = nlohmann::json::parse(text, nullptr, false);
  if (store.is_discarded() || !store.is_object()) return StoredSession::unknown;
  const auto entry = store.find(std::string(key));
  return entry == store.end() || entry->is_null() ? StoredSession::absent : StoredSession::present;
}

std::string with_stored_session(std::string_view document, StoredSession state) {
  const auto unread = meta_element_start(kUnread);
  std::string marked(document);
  if (const auto at = marked.find(unread); at != std::string::npos) {
    marked.replace(at, unread.size(), meta_element_start(text_of(state)));
  }
  return marked;
}

}  // namespace halvicor::facilities
