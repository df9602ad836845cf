/*
 * Accepts proxy clients, connects each to the destination it asks for and copies bytes both ways
 * while counting them. serve_socks and serve_http_connect differ in the session they hand to
 * accept_loop, which gives every connection its own coroutine. A session speaks its protocol up to
 * the success reply, dials through dial, then leaves the sockets to the two copies begun by
 * start_relay. The shared Relay keeps both sockets open until the last coroutine holding it ends.
 * The counters have no lock, so the io_context must run on one thread.
 */
#include "proxy_inbounds.hpp"

#include <array>
#include <asio/co_spawn.hpp>
#include <asio/connect.hpp>
#include <asio/detached.hpp>
#include <asio/read.hpp>
#include <asio/read_until.hpp>
#include <asio/streambuf.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>
#include <memory>
#include <string>
#include <vector>

namespace standin {
namespace {

using asio::awaitable;
using asio::use_awaitable;
using asio::ip::tcp;

// Both sockets of one relayed connection; each direction holds a share, so the
// sockets close once both directions have ended.
struct Relay {
  // client is declared before remote and so is initialised first; remote can then take its
  // executor. Swapping the two members would read an unbuilt socket.
  explicit Relay(tcp::socket accepted) : client(std::move(accepted)), remote(client.get_executor()) {}
  tcp::socket client;
  tcp::socket remote;
};

// from and to are references into the Relay, so the otherwise unused relay parameter is what keeps
// them valid: the coroutine frame holds its own share for as long as the copy runs.
awaitable<void> copy_direction([[maybe_unused]] std::shared_ptr<Relay> relay, tcp::socket& from, tcp::socket& to,
                               std::uint64_t& counter) {
  std::array<char, 16384> buffer;
  try {
    for (;;) {
      std::size_t count = co_await from.async_read_some(asio::buffer(buffer), use_awaitable);
      co_await asio::async_write(to, asio::buffer(buffer.data(), count), use_awaitable);
      // Counted only after the whole block has been written, so bytes that could not be delivered
      // never show up in the counters.
      counter += count;
    }
  } catch (const std::system_error&) {
  }
  // Both the end of the stream and an error lead here. Shutting down only the sending side passes
  // the end on to the other peer while the opposite direction can still finish. The peer may
  // already be gone, so a failure here does not matter.
  std::error_code ignored;
  to.shutdown(tcp::socket::shutdown_send, ignored);
}

// Returns at once: the two copies run on their own, each with a share of the relay, and the
// session that called this can end. Client to remote counts as uplink, remote to client as
// downlink.
void start_relay(const std::shared_ptr<Relay>& relay, Traffic& traffic) {
  auto executor = relay->client.get_executor();
  asio::co_spawn(executor, copy_direction(relay, relay->client, relay->remote, traffic.uplink), asio::detached);
  asio::co_spawn(executor, copy_direction(relay, relay->remote, relay->client, traffic.downlink), asio::detached);
}

// Tries each resolved address in turn until one connects. A name that does not resolve and a
// destination that refuses both give false rather than an exception, so the session can still send
// its protocol's failure reply.
awaitable<bool> dial(Relay& relay, const std::string& host, std::uint16_t port) {
  try {
    tcp::resolver resolver(relay.client.get_executor());
    auto endpoints = co_await resolver.async_resolve(host, std::to_string(port), use_awaitable);
    co_await asio::async_connect(relay.remote, endpoints, use_awaitable);
    co_return true;
  } catch (const std::system_error&) {
    co_return false;
  }
}

// Reads in exact sizes, so anything the client sends behind its request stays in the socket for
// copy_direction. A read or write error leaves as an exception, which accept_loop catches, and
// dropping the relay closes the connection.
awaitable<void> socks_session(std::shared_ptr<Relay> relay, Traffic& traffic) {
  auto& client = relay->client;
  // Reused for each part of the handshake. The longest read is 255 bytes, since the method count
  // and the name length are one byte each, so 262 is enough.
  std::array<std::uint8_t, 262> buffer{};
  co_await asio::async_read(client, asio::buffer(buffer, 2), use_awaitable);
  if (buffer[0] != 5) co_return;
  // Copied out first, because the next read overwrites the start of the buffer.
  const std::size_t methods = buffer[1];
  co_await asio::async_read(client, asio::buffer(buffer, methods), use_awaitable);
  bool no_auth = false;
  // Method 0 means no authentication, and it may stand anywhere in the client's list. Without it
  // the answer is 0xFF, no acceptable method, and the session ends.
  for (std::size_t i = 0; i < methods; ++i) no_auth = no_auth || buffer[i] == 0;
  const std::array<std::uint8_t, 2> choice{5, static_cast<std::uint8_t>(no_auth ? 0x00 : 0xFF)};
  co_await asio::async_write(client, asio::buffer(choice), use_awaitable);
  if (!no_auth) co_return;

  co_await asio::async_read(client, asio::buffer(buffer, 4), use_awaitable);
  const std::uint8_t command = buffer[1];
  const std::uint8_t address_type = buffer[3];
  std::string host;
  // Address types of SOCKS5: 1 is four bytes of IPv4, 3 a length byte followed by a name, 4
  // sixteen bytes of IPv6. Each ends up as text, so dial has one path for all three.
  if (address_type == 1) {
    co_await asio::async_read(client, asio::buffer(buffer, 4), use_awaitable);
    host =
        asio::ip::make_address_v4(std::array<unsigned char, 4>{buffer[0], buffer[1], buffer[2], buffer[3]}).to_string();
  } else if (address_type == 3) {
    co_await asio::async_read(client, asio::buffer(buffer, 1), use_awaitable);
    const std::size_t length = buffer[0];
    co_await asio::async_read(client, asio::buffer(buffer, length), use_awaitable);
    host.assign(reinterpret_cast<const char*>(buffer.data()), length);
  } else if (address_type == 4) {
    std::array<unsigned char, 16> bytes{};
    co_await asio::async_read(client, asio::buffer(bytes), use_awaitable);
    host = asio::ip::make_address_v6(bytes).to_string();
  } else {
    co_return;
  }
  co_await asio::async_read(client, asio::buffer(buffer, 2), use_awaitable);
  // The port arrives high byte first: 0x01 0xBB gives 1 * 256 + 187 = 443.
  const auto port = static_cast<std::uint16_t>(buffer[0] << 8 | buffer[1]);

  // Version 5, the status, a reserved zero, then address type 1 with an all-zero address and port.
  // The temporary array lives until the co_await expression it is used in has ended, so the write
  // can point into it.
  auto reply = [](std::uint8_t status) { return std::array<std::uint8_t, 10>{5, status, 0, 1, 0, 0, 0, 0, 0, 0}; };
  // Checked only after the address and port were read, so the refusal follows a complete request.
  // 0x07 says the command is not supported; 0x04 below says the host is unreachable.
  if (command != 1) {
    co_await asio::async_write(client, asio::buffer(reply(0x07)), use_awaitable);
    co_return;
  }
  if (!co_await dial(*relay, host, port)) {
    co_await asio::async_write(client, asio::buffer(reply(0x04)), use_awaitable);
    co_return;
  }
  // The reply must be fully written before the relay starts, or bytes from the destination could
  // reach the client ahead of it.
  co_await asio::async_write(client, asio::buffer(reply(0x00)), use_awaitable);
  start_relay(relay, traffic);
}

// "host:port" or "[v6]:port".
bool split_authority(const std::string& authority, std::string& host, std::uint16_t& port) {
  // The last colon separates the port, so the colons inside an IPv6 address stay in the host:
  // "[::1]:443" gives "::1" and 443. "host" and "host:" are refused.
  auto colon = authority.rfind(':');
  if (colon == std::string::npos || colon + 1 == authority.size()) return false;
  host = authority.substr(0, colon);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  try {
    // std::stoul throws on text that does not begin with a number and on overflow, and both count
    // as a bad authority. 0 and 65536 convert but lie outside the port range. On false, host and
    // port may already have been changed.
    auto number = std::stoul(authority.substr(colon + 1));
    if (number == 0 || number > 65535) return false;
    port = static_cast<std::uint16_t>(number);
  } catch (const std::exception&) {
    return false;
  }
  return !host.empty();
}

awaitable<void> http_session(std::shared_ptr<Relay> relay, Traffic& traffic) {
  auto& client = relay->client;
  // Caps the request head at 64 KiB. A longer one makes the read fail, which closes the connection
  // without a reply.
  asio::streambuf request(64 * 1024);
  co_await asio::async_read_until(client, request, "\r\n\r\n", use_awaitable);
  std::istream head(&request);
  std::string method;
  std::string target;
  head >> method >> target;
  std::string line;
  // Consumes the header lines up to the empty one, whose "\r" is left after getline removes the
  // newline. What remains in the buffer is then exactly what followed the head.
  while (std::getline(head, line) && line != "\r") {
  }
  std::string host;
  std::uint16_t port = 0;
  if (method != "CONNECT" || !split_authority(target, host, port)) {
    std::string refusal = "HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    co_await asio::async_write(client, asio::buffer(refusal), use_awaitable);
    co_return;
  }
  if (!co_await dial(*relay, host, port)) {
    std::string failure = "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    co_await asio::async_write(client, asio::buffer(failure), use_awaitable);
    co_return;
  }
  std::string established = "HTTP/1.1 200 Connection established\r\n\r\n";
  co_await asio::async_write(client, asio::buffer(established), use_awaitable);
  // Bytes the client sent right behind its request belong to the tunnel.
  if (request.size() > 0) {
    traffic.uplink += request.size();
    // Has to complete before start_relay, whose uplink copy would otherwise write to the same
    // socket at the same time and mix up the order of the bytes.
    co_await asio::async_write(relay->remote, request.data(), use_awaitable);
  }
  start_relay(relay, traffic);
}

template <class Session>
awaitable<void> accept_loop(tcp::acceptor acceptor, Traffic& traffic, Session session) {
  for (;;) {
    auto accepted = co_await acceptor.async_accept(use_awaitable);
    auto relay = std::make_shared<Relay>(std::move(accepted));
    // co_spawn keeps the lambda alive until its coroutine ends, and with it the captured relay and
    // session. The relay is captured by value because the loop variable is gone by the next
    // accept.
    asio::co_spawn(
        acceptor.get_executor(),
        [relay, &traffic, session]() -> awaitable<void> {
          try {
            co_await session(relay, traffic);
          } catch (const std::system_error&) {
            // The client went away or sent something else: only its connection ends.
          }
        },
        asio::detached);
  }
}

}  // namespace

void serve_socks(tcp::acceptor acceptor, Traffic& traffic) {
  // Taken before the move: function arguments have no fixed order of evaluation, so asking the
  // acceptor for it inside the call could hit a moved-from object.
  auto executor = acceptor.get_executor();
  asio::co_spawn(executor, accept_loop(std::move(acceptor), traffic, socks_session), asio::detached);
}

void serve_http_connect(tcp::acceptor acceptor, Traffic& traffic) {
  auto executor = acceptor.get_executor();
  asio::co_spawn(executor, accept_loop(std::move(acceptor), traffic, http_session), asio::detached);
}

}  // namespace standin
