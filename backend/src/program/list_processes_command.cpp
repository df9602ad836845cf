#include "app/blocking_job.hpp"
#include "procs/enumerate_processes.hpp"
#include "program/command_table.gen.hpp"

namespace halvicor::commands {

asio::awaitable<CommandReply> list_processes(CommandContext& ctx) {
  auto listed = flatten(co_await run_blocking_job(ctx.runtime, [] { return procs::enumerate_processes(); }));
  if (!listed.ok()) co_return CommandReply::failure(listed.error());
  auto reply = ReplyJson::array();
  reply.get_ref<ReplyJson::array_t&>().reserve(listed.value().size());
  for (auto& entry : listed.value()) reply.push_back(procs::to_json(std::move(entry)));
  co_return reply;
}

}  // namespace halvicor::commands
