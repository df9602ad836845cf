// xray_measure: the time of one HTTPS request through a temporary core of its
// own, started with the node's measurement configuration.
#include <fmt/format.h>

#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>
#include <chrono>

#include "app/blocking_job.hpp"
#include "program/command_table.gen.hpp"
#include "proxy/measure_config.hpp"
#include "proxy/probe_request.hpp"
#include "proxy/xray_process.hpp"

namespace halvicor::commands {
namespace {

using asio::ip::tcp;
using Clock = std::chrono::steady_clock;

constexpr auto kPollInterval = std::chrono::milliseconds(50);

// Now plus the budget, held at the clock's end for a budget beyond it.
Clock::time_point deadline_after(std::uint64_t budget_ms) {
  const auto now = Clock::now();
  const auto room = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::time_point::max() - now);
  if (budget_ms >= static_cast<std::uint64_t>(room.count())) return Clock::time_point::max();
  return now + std::chrono::milliseconds(budget_ms);
}

// A free loopback port, given back to the system at once: the core binds it itself.
Result<std::uint16_t> reserve_port(asio::any_io_executor executor) {
  tcp::acceptor listener(executor);
  std::error_code ec;
  const tcp::endpoint any_port(asio::ip::make_address_v4("127.0.0.1"), 0);
  listener.open(any_port.protocol(), ec);
  if (!ec) listener.bind(any_port, ec);
  if (!ec) listener.listen(tcp::acceptor::max_listen_connections, ec);
  if (ec) return Result<std::uint16_t>::failure(fmt::format("could not reserve a port: {}", ec.message()));
  auto bound = listener.local_endpoint(ec);
  if (ec) return Result<std::uint16_t>::failure(fmt::format("could not read the reserved port: {}", ec.message()));
  return bound.port();
}

// Until the core accepts connections on `port`, or the deadline passes.
asio::awaitable<bool> wait_for_port(asio::any_io_executor executor, std::uint16_t port, Clock::time_point deadline) {
  const tcp::endpoint target(asio::ip::make_address_v4("127.0.0.1"), port);
  while (Clock::now() < deadline) {
    tcp::socket probe(executor);
    try {
      co_await probe.async_connect(target, asio::use_awaitable);
      co_return true;
    } catch (const std::system_error&) {
    }
    asio::steady_timer pause(executor, kPollInterval);
    co_await pause.async_wait(asio::use_awaitable);
  }
  co_return false;
}

}  // namespace

asio::awaitable<CommandReply> xray_measure(CommandContext& ctx, XrayMeasureArgs args) {
  auto exe_path = proxy::locate_xray();
  if (!exe_path.ok()) co_return CommandReply::failure(exe_path.error());
  auto port = reserve_port(ctx.runtime.executor());
  if (!port.ok()) co_return CommandReply::failure(port.error());
  auto config = proxy::prepare_measure_config(args.config_json, port.value());
  if (!config.ok()) co_return CommandReply::failure(config.error());
  auto spawned = proxy::spawn_xray(std::move(exe_path.value()), config.value(), 0);
  if (!spawned.ok()) co_return CommandReply::failure(spawned.error());
  // From here on every way out, a dropped task included, releases the core and so stops it.
  proxy::XrayProcess core = std::move(spawned.value());
  const auto deadline = deadline_after(args.timeout_ms);

  proxy::ProbeOutcome outcome;
  if (!co_await wait_for_port(ctx.runtime.executor(), port.value(), deadline)) {
    outcome.error = "xray did not open its probe port in time";
  } else {
    const auto remaining = std::max(Clock::duration::zero(), deadline - Clock::now());
    auto sent = co_await run_blocking_job(ctx.runtime, [socks_port = port.value(), remaining] {
      return proxy::send_probe_request(socks_port, remaining);
    });
    outcome = sent.ok() ? std::move(sent.value()) : proxy::ProbeOutcome{std::nullopt, sent.error()};
  }
  proxy::stop_xray(core);
  if (!outcome.elapsed_ms) co_return CommandReply::failure(outcome.error);
  co_return nlohmann::json(*outcome.elapsed_ms);
}

}  // namespace halvicor::commands
