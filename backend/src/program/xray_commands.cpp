// The commands of the long-lived Xray core that carries a subscription route.
#include <fmt/format.h>

#include <chrono>
#include <thread>
#include <utility>

#include "base/outside_text.hpp"
#include "base/product.gen.hpp"
#include "log/core_log.hpp"
#include "program/command_table.gen.hpp"
#include "program/engine_switch.hpp"
#include "program/sdk_state.hpp"
#include "proxy/saved_proxy.hpp"
#include "proxy/xray_process.hpp"

namespace halvicor::proxy {
namespace {

constexpr auto kStartupWait = std::chrono::milliseconds(300);
// A core that has ended has closed its streams; its readers finish at once.
constexpr auto kReadersFinish = std::chrono::seconds(1);

// What a core that ended at start said last: its newest line that reads like an
// error, else its newest line.
std::string early_exit_text(const XrayProcess& core) {
  const auto& ring = core.recent_lines();
  const auto deadline = std::chrono::steady_clock::now() + kReadersFinish;
  // The ring is shared with the core's reader threads, so a use count above 1 means one of them
  // may still be adding lines. It is bound by reference above because a copy would add a count of
  // its own and make this loop run to its deadline each time.
  while (ring.use_count() > 1 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  auto lines = ring->lines();
  if (!lines || lines->empty()) return "xray exited immediately after starting — see the log";
  // Searched from the newest line back: with an error line, a second error line and then a plain
  // one, the second error is shown.
  auto chosen =
      std::find_if(lines->rbegin(), lines->rend(), [](const std::string& line) { return is_error_line(line); });
  return fmt::format("xray exited immediately: {}",
                     shown_outside_text(chosen != lines->rend() ? *chosen : lines->back()));
}

}  // namespace
}  // namespace halvicor::proxy

namespace halvicor::commands {

using json = ReplyJson;
using namespace proxy;

// The executable is located before anything is cleared, so a missing core leaves the present
// connection alone. The new core enters the record only after it has outlived the start-up wait
// and the system proxy, if asked for, points at it. The lock is held throughout, so other commands
// that need the state wait at least those 300 ms.
CommandReply xray_start(CommandContext& ctx, XrayStartArgs args) {
  auto exe = locate_xray();
  if (!exe.ok()) return CommandReply::failure(exe.error());

  auto inner = ctx.state.lock();
  if (auto cleared = clear_way_for_core(*inner); !cleared.ok()) return CommandReply::failure(cleared.error());

  auto spawned = spawn_xray(std::move(exe.value()), args.config_json, kXrayStatsPort);
  if (!spawned.ok()) return CommandReply::failure(spawned.error());
  auto& core = spawned.value();
  std::this_thread::sleep_for(kStartupWait);
  if (!core.running()) return CommandReply::failure(early_exit_text(core));

  if (args.proxy_address) {
    if (auto pointed = point_system_proxy(*inner, *args.proxy_address); !pointed.ok()) {
      // The core is not in the record yet, so xray_stop could not reach it.
      stop_xray(core);
      return CommandReply::failure("could not set the system proxy: " + pointed.error());
    }
  }
  inner->xray = std::move(core);
  append_core_log("xray: core started");
  return json(nullptr);
}

CommandReply xray_stop(CommandContext& ctx) {
  auto inner = ctx.state.lock();
  stop_xray_and_restore_proxy(*inner);
  return json(nullptr);
}

CommandReply xray_status(CommandContext& ctx) {
  auto inner = ctx.state.lock();
  // A core that ended by itself stays in the record, which gives present true with running false.
  if (!inner->xray) return json{{"running", false}, {"present", false}};
  return json{{"running", inner->xray->running()}, {"present", true}};
}

}  // namespace halvicor::commands
