#include "program/dispatcher.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <source_location>

#include "app/command_args.hpp"
#include "app/panic.hpp"
#include "program/command_table.gen.hpp"

namespace halvicor {
namespace {

using commands::CommandSpec;

const CommandSpec* find_command(std::string_view name) {
  const auto& specs = commands::kCommandSpecs;
  auto it = std::find_if(specs.begin(), specs.end(), [&](const CommandSpec& s) { return s.name == name; });
  return it == specs.end() ? nullptr : &*it;
}

// The boundary every body runs behind: bad arguments become their rejection
// text; anything else is a failure of the body, reported like a panic and
// turned into a rejection so that the page's promise never hangs.
CommandReply failure_at_boundary(std::string_view command, std::exception_ptr error,
                                 std::source_location where = std::source_location::current()) {
  try {
    std::rethrow_exception(error);
  } catch (const ArgError& e) {
    return CommandReply::failure(e.what());
  } catch (...) {
    auto info = panic_info_from(std::current_exception(), where);
    report_panic(info);
    return CommandReply::failure(unexpected_failure_text(command, info.message));
  }
}

using PlainDispatch = CommandReply (*)(commands::CommandId, CommandContext&, const nlohmann::json&);

CommandReply run_plain_body(PlainDispatch dispatch, const CommandSpec& spec, CommandContext& ctx,
                            const nlohmann::json& args) {
  try {
    return dispatch(spec.id, ctx, args);
  } catch (...) {
    return failure_at_boundary(spec.name, std::current_exception());
  }
}

}  // namespace

std::string unexpected_failure_text(std::string_view command, std::string_view what) {
  return fmt::format("command {} failed unexpectedly: {}", command, what);
}

void spawn_command_task(CommandContext& ctx, std::string_view name, std::function<asio::awaitable<CommandReply>()> body,
                        Responder respond) {
  asio::co_spawn(
      ctx.runtime.executor(),
      [&ctx, command = std::string(name), body = std::move(body),
       respond = std::move(respond)]() mutable -> asio::awaitable<void> {
        CommandReply reply = CommandReply::failure("");
        try {
          reply = co_await body();
        } catch (...) {
          reply = failure_at_boundary(command, std::current_exception());
        }
        ctx.app.post_to_main(
            [respond = std::move(respond), reply = std::move(reply)]() mutable { respond(std::move(reply)); });
      },
      asio::detached);
}

bool invoke_handler(CommandContext& ctx, std::string_view name, nlohmann::json args, Responder respond) {
  const CommandSpec* spec = find_command(name);
  if (spec == nullptr) return false;

  if (spec->runs == commands::Runs::main) {
    respond(run_plain_body(commands::dispatch_main, *spec, ctx, args));
    return true;
  }

  if (spec->runs == commands::Runs::blocking) {
    // A body that waits on files, processes or the SDK: off the window's thread,
    // and off the workers too. The arguments stay in this coroutine's frame and
    // the job only refers to them, so that nothing the job owns outlives it.
    spawn_command_task(
        ctx, spec->name,
        [&ctx, spec, args = std::move(args)]() -> asio::awaitable<CommandReply> {
          co_return co_await ctx.runtime.blocking(
              [&] { return run_plain_body(commands::dispatch_blocking, *spec, ctx, args); });
        },
        std::move(respond));
    return true;
  }

  spawn_command_task(
      ctx, spec->name,
      [&ctx, id = spec->id, args = std::move(args)]() mutable {
        return commands::dispatch_task(id, ctx, std::move(args));
      },
      std::move(respond));
  return true;
}

}  // namespace halvicor
