#pragma once

#include <asio/awaitable.hpp>
#include <asio/ip/udp.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/runtime.hpp"
#include "base/result.hpp"

namespace halvicor::probe {

struct HostPort {
  std::string host;
  std::uint16_t port = 0;
};

// "host:port", "a.b.c.d:port" or "[IPv6]:port"; the port is split off at the
// last colon. None when there is no port.
std::optional<HostPort> split_endpoint(std::string_view text);

// Every IPv4 address before every IPv6 address, each family in the resolver's
// order; then an address equal to the one just before it is dropped.
std::vector<asio::ip::udp::endpoint> order_addresses(std::vector<asio::ip::udp::endpoint> addresses);

// Resolves on the blocking pool. Fails with "could not resolve endpoint" or
// "endpoint resolved to no addresses". A lookup that never returns leaves the
// caller free to give up: the result would land in a channel nobody reads.
asio::awaitable<Result<std::vector<asio::ip::udp::endpoint>>> resolve_endpoint(Runtime& runtime,
                                                                               std::string_view endpoint);

// "1.2.3.4:51820" or "[::1]:51820": the address text of the log lines.
std::string address_text(const asio::ip::udp::endpoint& endpoint);

}  // namespace halvicor::probe
