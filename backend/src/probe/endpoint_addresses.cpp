/*
 * Turns endpoint text into an ordered list of socket addresses. The text is split into host and
 * port, and a blocking lookup then runs on the runtime's pool while the calling coroutine waits on
 * a channel. The lookup's error and addresses come back through that channel together. The
 * coroutine then puts IPv4 first and drops adjacent repeats, and an empty list is a failure of its
 * own.
 */
#include "probe/endpoint_addresses.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <asio/experimental/as_tuple.hpp>
#include <asio/experimental/concurrent_channel.hpp>
#include <asio/post.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>
#include <memory>

#include "base/unsigned_decimal.hpp"

namespace halvicor::probe {
namespace {

using asio::ip::udp;
using Addresses = std::vector<udp::endpoint>;
using Delivery = asio::experimental::concurrent_channel<void(asio::error_code, Addresses)>;

// The length limit applies before parsing: "+65535" passes with five digits, while "000080" is
// refused although its value would fit.
std::optional<std::uint16_t> read_port(std::string_view text) {
  // At most five digits after an optional '+'.
  if (text.size() - (text.starts_with('+') ? 1 : 0) > 5) return std::nullopt;
  return parse_unsigned_decimal<std::uint16_t>(text);
}

}  // namespace

std::optional<HostPort> split_endpoint(std::string_view text) {
  auto colon = text.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  auto port = read_port(text.substr(colon + 1));
  if (!port) return std::nullopt;
  std::string_view host = text.substr(0, colon);
  // Brackets come off only around a valid IPv6 address: "[::1]:51820" gives the host "::1", while
  // "[abc]:80" keeps "[abc]".
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    asio::error_code error;
    auto inner = host.substr(1, host.size() - 2);
    asio::ip::make_address_v6(std::string(inner), error);
    if (!error) host = inner;
  }
  return HostPort{std::string(host), *port};
}

Addresses order_addresses(Addresses addresses) {
  // The sort must be stable to keep the resolver's order within each family.
  std::stable_sort(addresses.begin(), addresses.end(), [](const udp::endpoint& a, const udp::endpoint& b) {
    return a.address().is_v4() && !b.address().is_v4();
  });
  addresses.erase(std::unique(addresses.begin(), addresses.end()), addresses.end());
  return addresses;
}

asio::awaitable<Result<Addresses>> resolve_endpoint(Runtime& runtime, std::string_view endpoint) {
  using R = Result<Addresses>;
  auto split = split_endpoint(endpoint);
  if (!split) co_return R::failure("could not resolve endpoint");

  // Shared by the coroutine and the posted task, so the channel outlives whichever ends first. Its
  // capacity of one lets the task deliver without a receiver waiting.
  auto delivery = std::make_shared<Delivery>(co_await asio::this_coro::executor, 1);
  // The target is captured by value, because the task may outlive this coroutine and the text
  // behind `endpoint`.
  asio::post(runtime.blocking_executor(), [delivery, target = *split, pool = runtime.blocking_executor()] {
    udp::resolver resolver(pool);
    asio::error_code error;
    auto found = resolver.resolve(target.host, std::to_string(target.port), udp::resolver::flags(), error);
    Addresses addresses;
    if (!error) {
      for (const auto& entry : found) addresses.push_back(entry.endpoint());
    }
    // A lookup error travels as the channel's error code and so surfaces as `error` in the receive
    // below.
    delivery->try_send(error, std::move(addresses));
  });
  auto [error, addresses] = co_await delivery->async_receive(asio::experimental::as_tuple(asio::use_awaitable));
  if (error) co_return R::failure("could not resolve endpoint");
  addresses = order_addresses(std::move(addresses));
  if (addresses.empty()) co_return R::failure("endpoint resolved to no addresses");
  co_return addresses;
}

// IPv6 text contains colons, so brackets set it apart from the port.
std::string address_text(const asio::ip::udp::endpoint& endpoint) {
  const auto& address = endpoint.address();
  if (address.is_v6()) return fmt::format("[{}]:{}", address.to_string(), endpoint.port());
  return fmt::format("{}:{}", address.to_string(), endpoint.port());
}

}  // namespace halvicor::probe
