/*
 * Tests the given routes in one scan and answers a JSON array of their results. Each target is
 * handed to a task that calls run_probe_task with the scan's id; the log gets a line before and
 * after.
 */
#include <fmt/format.h>

#include "log/core_log.hpp"
#include "probe/route_scan.hpp"
#include "probe/run_probe_task.hpp"
#include "program/command_table.gen.hpp"

namespace halvicor::commands {

asio::awaitable<CommandReply> probe_routes(CommandContext& ctx, ProbeRoutesArgs args) {
  append_core_log(fmt::format("probe: scan={} testing {} route(s)", args.scan_id, args.targets.size()));
  AppHandle& app = ctx.app;
  Runtime& runtime = ctx.runtime;
  // The task copies the scan id and junk but only refers to app and runtime, which must outlive
  // the scan.
  probe::ProbeTask task = [&app, &runtime, scan_id = args.scan_id,
                           junk = args.junk](probe::ProbeTarget target) -> asio::awaitable<probe::ProbeResult> {
    return probe::run_probe_task(app, runtime, scan_id, std::move(target), junk);
  };
  auto results = co_await probe::run_scan(std::move(args.targets), std::move(task));
  append_core_log(fmt::format("probe: scan={} done, {} result(s)", args.scan_id, results.size()));
  ReplyJson reply = ReplyJson::array();
  for (const auto& result : results) reply.push_back(probe::to_json(result));
  co_return reply;
}

}  // namespace halvicor::commands
