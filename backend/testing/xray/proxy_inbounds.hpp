#pragma once

#include <asio/any_io_executor.hpp>
#include <asio/ip/tcp.hpp>
#include <cstdint>

namespace standin {

// Bytes relayed through the counted outbound: uplink from clients to their
// destinations, downlink back. The core runs on one thread, so plain counters do.
struct Traffic {
  std::uint64_t uplink = 0;
  std::uint64_t downlink = 0;
};

// SOCKS5 without authentication, CONNECT only; host names are resolved here,
// by the core, and every destination is dialled directly.
void serve_socks(asio::ip::tcp::acceptor acceptor, Traffic& traffic);

// HTTP proxy for CONNECT requests, dialled directly.
void serve_http_connect(asio::ip::tcp::acceptor acceptor, Traffic& traffic);

}  // namespace standin
