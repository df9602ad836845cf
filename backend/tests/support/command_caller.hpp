#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "program/dispatcher.hpp"
#include "support/fake_app.hpp"

namespace halvicor::testing {

// The program's commands as the shell calls them: through the dispatcher, with
// a state of their own and a fake application handle whose main thread is the
// test's.
struct CommandCaller {
  FakeApp app;
  SdkState state;
  Runtime runtime{2, 2};
  CommandContext ctx{app, state, runtime};

  // Calls a command and runs the main-thread queue until it has answered.
  CommandReply call(std::string_view name, nlohmann::json args = nlohmann::json::object()) {
    std::optional<CommandReply> reply;
    EXPECT_TRUE(invoke_handler(ctx, name, std::move(args), [&](CommandReply r) { reply = std::move(r); })) << name;
    EXPECT_TRUE(app.run_until([&] { return reply.has_value(); })) << name;
    return reply ? std::move(*reply) : CommandReply::failure("no answer from " + std::string(name));
  }

  // The reply value, failing the test on a rejection.
  ReplyJson value_of(std::string_view name, nlohmann::json args = nlohmann::json::object()) {
    auto reply = call(name, std::move(args));
    EXPECT_TRUE(reply.ok()) << name << ": " << reply.error();
    return reply.ok() ? reply.value() : ReplyJson();
  }

  // The rejection text, failing the test on a reply.
  std::string error_of(std::string_view name, nlohmann::json args = nlohmann::json::object()) {
    auto reply = call(name, std::move(args));
    EXPECT_FALSE(reply.ok()) << name << " answered " << (reply.ok() ? reply.value().dump() : "");
    return reply.ok() ? std::string() : reply.error();
  }
};

}  // namespace halvicor::testing
