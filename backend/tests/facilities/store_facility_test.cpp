/*
 * Drives the store commands through a facility host, the way a caller would: by command name with
 * JSON arguments. The fixture registers the commands on a fresh folder, and its call helper turns
 * the callback answer into a return value. The tests cover how a bad store name is quoted and how
 * deep a stored value may be nested.
 */
#include "facilities/store_facility.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "base/outside_text.hpp"
#include "support/temp_folder.hpp"

namespace halvicor::facilities {
namespace {

using nlohmann::json;

// For 3 levels this gives [[[]]]; the innermost, empty array counts as a level.
std::string nested_arrays(std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); }

class StoreFacilityTest : public ::testing::Test {
 protected:
  // Declared before the host, so the folder is destroyed after it.
  testing::TempFolder folder;
  FacilityHost host;

  void SetUp() override { register_store_facility(host, folder.path()); }

  // The callback fills a local variable by reference, so this suits commands that answer before
  // host.call returns. If none has answered by then, the caller gets a failure and not an empty
  // optional.
  CommandReply call(const std::string& name, const json& args) {
    std::optional<CommandReply> reply;
    host.call(name, args, [&](CommandReply r) { reply = std::move(r); });
    return reply ? std::move(*reply) : CommandReply::failure("no answer");
  }
};

TEST_F(StoreFacilityTest, AnOddStoreNameIsQuotedOnOneShortLine) {
  const std::string name = "a/b\n\x1b[2J" + std::string(300, 's');
  auto reply = call("store|get", {{"path", name}, {"key", "k"}});
  ASSERT_FALSE(reply.ok());
  // The limit applies to the escaped text: a/b takes 3 characters, \n takes 2, \x1b takes 4 and
  // [2J takes 3, so 12 are used and the limit less 12 is left for the letter s.
  EXPECT_EQ(reply.error(), "invalid store path: a/b\\n\\x1b[2J" + std::string(kShownOutsideTextLimit - 12, 's') + "…");
}

// The parser builds deep values without recursion; storing one copied and
// wrote it recursively, so a deep enough value ended the program.
TEST_F(StoreFacilityTest, AValueNestedTooDeeplyIsRefusedBeforeAnythingIsWritten) {
  // 129 is the first depth over the limit; the larger ones are there to show that the check itself
  // copes with very deep values.
  for (std::size_t levels : {129U, 5'000U, 50'000U}) {
    SCOPED_TRACE(levels);
    auto reply =
        call("store|set", {{"path", "deep.json"}, {"key", "k"}, {"value", json::parse(nested_arrays(levels))}});
    ASSERT_FALSE(reply.ok());
    EXPECT_EQ(reply.error(), "invalid args `value` for command `store|set`: nested deeper than 128 levels");
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "deep.json"));
    EXPECT_EQ(call("store|has", {{"path", "deep.json"}, {"key", "k"}}).value(), false);
  }
}

TEST_F(StoreFacilityTest, AValueAtTheDepthLimitIsStoredAndReadBack) {
  // The limit counts the levels of the value alone, not the objects that hold it in the arguments
  // or in the file.
  auto deepest = json::parse(nested_arrays(128));
  ASSERT_TRUE(call("store|set", {{"path", "deep.json"}, {"key", "k"}, {"value", deepest}}).ok());
  EXPECT_EQ(json(call("store|get", {{"path", "deep.json"}, {"key", "k"}}).value()),
            (json{{"exists", true}, {"value", deepest}}));
  EXPECT_TRUE(std::filesystem::exists(folder.path() / "deep.json"));
}

}  // namespace
}  // namespace halvicor::facilities
