/*
 * Adds made-up traffic to the shared counters from a timer. system_traffic_rate reads the wanted
 * rate from the environment, and generate_system_traffic starts flow, which runs on the thread of
 * the io_context like the relays do.
 */
#include "system_traffic.hpp"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>
#include <chrono>
#include <cstdlib>
#include <string>

namespace standin {
namespace {

constexpr auto kStep = std::chrono::milliseconds(250);
// Must agree with kStep: 1000 ms / 250 ms = 4.
constexpr std::uint64_t kStepsPerSecond = 4;

asio::awaitable<void> flow(Traffic& traffic, std::uint64_t bytes_per_second) {
  asio::steady_timer timer(co_await asio::this_coro::executor);
  for (;;) {
    timer.expires_after(kStep);
    co_await timer.async_wait(asio::use_awaitable);
    // Requests out, larger answers back, as browsing goes.
    traffic.downlink += bytes_per_second / kStepsPerSecond;
    // At 1000000 bytes a second each step adds 250000 down and 62500 up. Division drops the
    // remainder, so a rate of 15 adds 3 down and nothing up.
    traffic.uplink += bytes_per_second / kStepsPerSecond / 4;
  }
}

}  // namespace

std::optional<std::uint64_t> system_traffic_rate() {
  const char* value = std::getenv("HALVICOR_XRAY_SYSTEM_TRAFFIC");
  if (value == nullptr || *value == '\0') return std::nullopt;
  char* end = nullptr;
  auto rate = std::strtoull(value, &end, 10);
  // Trailing characters, as in "100k", turn the feature off, as does zero.
  if (*end != '\0' || rate == 0) return std::nullopt;
  return rate;
}

void generate_system_traffic(asio::io_context& io, Traffic& traffic, std::uint64_t bytes_per_second) {
  asio::co_spawn(io, flow(traffic, bytes_per_second), asio::detached);
}

}  // namespace standin
