/*
 * Exercises a key-value store kept in one JSON file, looking at the bytes on disk as well as at
 * the answers of the object. A test loads the store before it changes it, and a second store
 * opened on the same path shows what a later start would find. The last test covers the check on
 * store names.
 */
#include "facilities/key_value_store.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_folder.hpp"

namespace halvicor::facilities {
namespace {

using nlohmann::json;

TEST(KeyValueStore, EveryChangeIsOnDiskAsIndentedJsonAtOnce) {
  testing::TempFolder folder;
  auto path = folder.path() / "session.json";
  KeyValueStore store(path);
  // No file exists yet and load still succeeds: a missing file counts as an empty store.
  ASSERT_TRUE(store.load().ok());
  ASSERT_TRUE(store.set("deviceId", "d-1").ok());
  ASSERT_TRUE(store.set("session", json{{"accessToken", "protected:v1:x"}, {"expiresAt", 5}}).ok());
  EXPECT_EQ(testing::read_file(path),
            "{\n  \"deviceId\": \"d-1\",\n  \"session\": {\n    \"accessToken\": \"protected:v1:x\",\n"
            "    \"expiresAt\": 5\n  }\n}");

  KeyValueStore reread(path);
  ASSERT_TRUE(reread.load().ok());
  EXPECT_EQ(reread.get("deviceId"), json("d-1"));
  // erase succeeds both times; its value tells whether the key was there, so the second call gives
  // false.
  ASSERT_TRUE(reread.erase("session").value());
  EXPECT_FALSE(reread.erase("session").value());
  EXPECT_EQ(testing::read_file(path), "{\n  \"deviceId\": \"d-1\"\n}");

  // No temporary file is left beside the store.
  int files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path())) ++files;
  EXPECT_EQ(files, 1);
}

TEST(KeyValueStore, ADamagedFileIsKeptAsideNotOverwritten) {
  testing::TempFolder folder;
  auto path = folder.path() / "session.json";
  { std::ofstream(path) << "{\"deviceId\": \"d-1\", trunc"; }
  KeyValueStore store(path);
  ASSERT_TRUE(store.load().ok());
  EXPECT_EQ(store.entries().size(), 0U);
  EXPECT_EQ(testing::read_file(folder.path() / "session.json.damaged"), "{\"deviceId\": \"d-1\", trunc");
}

TEST(KeyValueStore, WriteFailureIsReported) {
  testing::TempFolder folder;
  KeyValueStore store(folder.path() / "missing-folder" / "session.json");
  // The missing parent folder does not fail the load; it shows up at the first write.
  ASSERT_TRUE(store.load().ok());
  auto set = store.set("k", 1);
  ASSERT_FALSE(set.ok());
  EXPECT_NE(set.error().find("could not"), std::string::npos) << set.error();
}

TEST(StoreNames, OnlyPlainFileNamesInsideTheFolder) {
  for (auto name : {"session.json", "a", ".hidden"}) EXPECT_TRUE(is_plain_store_name(name)) << name;
  using namespace std::string_view_literals;
  // The sv suffix keeps the length, so "a\0b" arrives with all three characters. As a plain C
  // string it would end at the zero and read as "a", which is an accepted name.
  for (auto name : {""sv, "."sv, ".."sv, "../x.json"sv, "a/b"sv, "a\\b"sv, "C:x"sv, "a\0b"sv}) {
    EXPECT_FALSE(is_plain_store_name(name)) << name;
  }
}

}  // namespace
}  // namespace halvicor::facilities
