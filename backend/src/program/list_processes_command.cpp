#include <asio/post.hpp>

#include "app/blocking_job.hpp"
#include "procs/enumerate_processes.hpp"
#include "program/command_table.gen.hpp"

namespace halvicor::commands {

asio::awaitable<CommandReply> list_processes(CommandContext& ctx) {
  // The processes are queried one by one, most of the listing's time: other
  // threads of the blocking pool share that work with the job's own.
  const PostTask helpers = [pool = ctx.runtime.blocking_executor()](std::function<void()> task) {
    asio::post(pool, std::move(task));
  };
  auto listed = flatten(co_await run_blocking_job(ctx.runtime, [&] { return procs::enumerate_processes(helpers); }));
  if (!listed.ok()) co_return CommandReply::failure(listed.error());
  auto reply = ReplyJson::array();
  reply.get_ref<ReplyJson::array_t&>().reserve(listed.value().size());
  for (auto& entry : listed.value()) reply.push_back(procs::to_json(std::move(entry)));
  co_return reply;
}

}  // namespace halvicor::commands
