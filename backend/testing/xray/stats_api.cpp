/*
 * Answers a one-line request with the traffic counters as JSON, and holds the client that sends
 * it. On the serving side accept_loop starts one answer per connection, which formats the counters
 * as they stand at that moment with stats_text. query_stats is the blocking counterpart and runs
 * in another process. The reply has no length: closing the connection marks its end, so the server
 * must close after writing and the client must read to the end.
 */
#include "stats_api.hpp"

#include <asio/co_spawn.hpp>
#include <asio/connect.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <asio/read.hpp>
#include <asio/read_until.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>

namespace standin {
namespace {

using asio::awaitable;
using asio::use_awaitable;
using asio::ip::tcp;

// client is owned by the coroutine, so it closes on every way out. An unknown request is closed
// without a byte, which query_stats turns into a failure.
awaitable<void> answer(tcp::socket client, const Traffic& traffic, std::string outbound_tag) {
  try {
    std::string request;
    // At most 256 bytes are taken while looking for the newline; a longer line is an error and
    // ends this connection only.
    co_await asio::async_read_until(client, asio::dynamic_buffer(request, 256), '\n', use_awaitable);
    if (request.starts_with("statsquery\n")) {
      auto text = stats_text(traffic, outbound_tag);
      co_await asio::async_write(client, asio::buffer(text), use_awaitable);
    }
  } catch (const std::system_error&) {
  }
}

awaitable<void> accept_loop(tcp::acceptor acceptor, const Traffic& traffic, std::string outbound_tag) {
  for (;;) {
    auto client = co_await acceptor.async_accept(use_awaitable);
    // Each answer gets its own copy of the tag but refers to the one set of counters.
    asio::co_spawn(acceptor.get_executor(), answer(std::move(client), traffic, outbound_tag), asio::detached);
  }
}

}  // namespace

void serve_stats(tcp::acceptor acceptor, const Traffic& traffic, std::string outbound_tag) {
  auto executor = acceptor.get_executor();
  asio::co_spawn(executor, accept_loop(std::move(acceptor), traffic, std::move(outbound_tag)), asio::detached);
}

std::string stats_text(const Traffic& traffic, std::string_view outbound_tag) {
  auto counter = [&](std::string_view direction, std::uint64_t value) {
    nlohmann::ordered_json entry;
    entry["name"] = "outbound>>>" + std::string(outbound_tag) + ">>>traffic>>>" + std::string(direction);
    // A tag "proxy" with 1500 bytes down gives the name "outbound>>>proxy>>>traffic>>>downlink"
    // and the value "1500", a string. ordered_json keeps name ahead of value.
    if (value != 0) entry["value"] = std::to_string(value);
    return entry;
  };
  nlohmann::ordered_json reply;
  reply["stat"] = nlohmann::ordered_json::array();
  // Without a counted outbound the reply is still valid JSON, with an empty "stat" array.
  if (!outbound_tag.empty()) {
    reply["stat"].push_back(counter("downlink", traffic.downlink));
    reply["stat"].push_back(counter("uplink", traffic.uplink));
  }
  return reply.dump(4) + "\n";
}

int query_stats(std::string_view server) {
  auto colon = server.rfind(':');
  if (colon == std::string_view::npos) {
    std::cerr << "invalid server address: " << server << "\n";
    return 1;
  }
  try {
    asio::io_context io;
    tcp::resolver resolver(io);
    tcp::socket socket(io);
    asio::connect(socket,
                  resolver.resolve(std::string(server.substr(0, colon)), std::string(server.substr(colon + 1))));
    asio::write(socket, asio::buffer(std::string_view("statsquery\n")));
    std::string reply;
    std::error_code ended;
    asio::read(socket, asio::dynamic_buffer(reply), ended);
    // The end of the stream is the only good ending. Anything else may have cut the reply short,
    // so it is reported and nothing is printed.
    if (ended != asio::error::eof) throw std::system_error(ended);
    std::cout << reply << std::flush;
    return reply.empty() ? 1 : 0;
  } catch (const std::system_error& e) {
    std::cerr << "failed to query stats from " << server << ": " << e.what() << "\n";
    return 1;
  }
}

}  // namespace standin
