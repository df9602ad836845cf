/*
 * Checks how a kept session is detected from the store file and how the finding is passed on
 * inside an HTML document. read_stored_session sorts the file into absent, present or unknown and
 * must leave the folder exactly as it was. with_stored_session then writes such a state into the
 * document, in place of a marker whose content is "unread". The two are tested apart, with
 * StoredSession as the type they share.
 */
#include "facilities/stored_session.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "support/temp_folder.hpp"

namespace halvicor::facilities {
namespace {

namespace fs = std::filesystem;

// Every entry below `folder` with its contents ("(folder)" for a folder).
std::map<std::string, std::string> snapshot(const fs::path& folder) {
  // The map sorts by relative path, so two snapshots compare equal whatever order the directory
  // iterator reports the entries in.
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    entries[fs::relative(entry.path(), folder).string()] =
        entry.is_directory() ? "(folder)" : testing::read_file(entry.path());
  }
  return entries;
}

// What lies where the store file is looked for.
enum class InPlace { nothing, file, unreadable_file, folder };

TEST(StoredSession, TheStoreFileTellsWhetherASessionIsKeptAndIsLeftAsItWas) {
  struct Case {
    std::string name;
    InPlace in_place;
    std::string text;  // of the file
    StoredSession expected;
  };
  // On its own this text would count as present. Used in the unreadable and folder cases, it shows
  // that unknown comes from the failed access and not from the contents.
  const std::string kept = R"({"session": {"accessToken": "protected:v1:x", "expiresAt": 5}})";
  // A missing file, a missing key and a null value all mean absent. Another value under the key
  // means present, even false or a plain string, as the value is not judged. A file that is not
  // one whole JSON object means unknown, even when the word session occurs in it. The key has to
  // match in full: "sessions" does not count.
  const Case cases[] = {
      {"missing", InPlace::nothing, "", StoredSession::absent},
      {"empty object", InPlace::file, "{}", StoredSession::absent},
      {"other keys only", InPlace::file, R"({"deviceId": "d-1", "sessions": {}})", StoredSession::absent},
      {"null session", InPlace::file, R"({"deviceId": "d-1", "session": null})", StoredSession::absent},
      {"session object", InPlace::file,
       "{\n  \"session\": {\n    \"accessToken\": \"protected:v1:x\",\n    \"expiresAt\": 5\n  }\n}",
       StoredSession::present},
      {"session text", InPlace::file, R"({"session": "t"})", StoredSession::present},
      {"session false", InPlace::file, R"({"session": false})", StoredSession::present},
      {"empty file", InPlace::file, "", StoredSession::unknown},
      {"cut short", InPlace::file, R"({"deviceId": "d-1", "session": {"acc)", StoredSession::unknown},
      {"not JSON", InPlace::file, "session=present", StoredSession::unknown},
      {"array", InPlace::file, R"([{"session": {"accessToken": "x"}}])", StoredSession::unknown},
      {"text", InPlace::file, R"("session")", StoredSession::unknown},
      {"unreadable", InPlace::unreadable_file, kept, StoredSession::unknown},
      {"folder", InPlace::folder, kept, StoredSession::unknown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempFolder folder;
    const auto store_file = folder.path() / "session.json";
    if (c.in_place == InPlace::folder) {
      fs::create_directory(store_file);
      std::ofstream(store_file / "session", std::ios::binary) << c.text;
    } else if (c.in_place != InPlace::nothing) {
      // The stream is a temporary, closed at the end of the statement, so the text is in the file
      // before anything reads it. With an empty text this still creates the file.
      std::ofstream(store_file, std::ios::binary) << c.text;
    }
    // The read permission can go only after the text has been written. It goes before the first
    // snapshot, so that both snapshots meet the same file state.
    if (c.in_place == InPlace::unreadable_file) {
      fs::permissions(store_file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
                      fs::perm_options::remove);
      // Nothing is unreadable to an administrator.
      if (std::ifstream(store_file)) continue;
    }
    // Taken once the setup is complete, so a difference later on can come only from
    // read_stored_session: a renamed, added or rewritten file would show.
    const auto before = snapshot(folder.path());

    EXPECT_EQ(read_stored_session(store_file, "session"), c.expected);
    // A damaged file in particular stays where the store facility looks for it.
    EXPECT_EQ(snapshot(folder.path()), before);
  }
}

TEST(StoredSession, TheDocumentsFirstUnreadMarkerCarriesTheState) {
  const std::string head = "<head><meta charset=\"UTF-8\" />";
  const std::string unread = R"(<meta name="halvicor-stored-session" content="unread">)";
  struct Case {
    std::string name;
    std::string document;
    StoredSession state;
    std::string expected;
  };
  // The match takes in the closing quote of the content, so "unreadable" is not mistaken for
  // "unread", and likewise the full meta name. What follows the quote is left alone, which is why
  // both > and /> work. A marker that is already set keeps its value, here absent although present
  // is passed in, and a document without an unread marker comes back unchanged.
  const Case cases[] = {
      {"absent", head + unread + "</head>", StoredSession::absent,
       head + R"(<meta name="halvicor-stored-session" content="absent">)" + "</head>"},
      {"present", head + unread + "</head>", StoredSession::present,
       head + R"(<meta name="halvicor-stored-session" content="present">)" + "</head>"},
      {"unknown", head + unread + "</head>", StoredSession::unknown,
       head + R"(<meta name="halvicor-stored-session" content="unknown">)" + "</head>"},
      {"closed as a void element", R"(<meta name="halvicor-stored-session" content="unread" />)",
       StoredSession::present, R"(<meta name="halvicor-stored-session" content="present" />)"},
      {"only the first of two", unread + "<body>" + unread, StoredSession::absent,
       R"(<meta name="halvicor-stored-session" content="absent">)" + std::string("<body>") + unread},
      {"no marker", head + "</head>", StoredSession::present, head + "</head>"},
      {"empty document", "", StoredSession::present, ""},
      {"already set", R"(<meta name="halvicor-stored-session" content="absent">)", StoredSession::present,
       R"(<meta name="halvicor-stored-session" content="absent">)"},
      {"another content starting alike", R"(<meta name="halvicor-stored-session" content="unreadable">)",
       StoredSession::present, R"(<meta name="halvicor-stored-session" content="unreadable">)"},
      {"another meta name", R"(<meta name="halvicor-stored-sessions" content="unread">)", StoredSession::present,
       R"(<meta name="halvicor-stored-sessions" content="unread">)"},
      {"cut off at the end", R"(<meta name="halvicor-stored-session" content="unr)", StoredSession::present,
       R"(<meta name="halvicor-stored-session" content="unr)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(with_stored_session(c.document, c.state), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace halvicor::facilities
