#pragma once

#include <asio/ip/tcp.hpp>
#include <string>
#include <string_view>

#include "proxy_inbounds.hpp"

namespace standin {

// The statistics interface of a running core: a client sends "statsquery\n"
// and reads the counters as JSON until the core closes the connection.
void serve_stats(asio::ip::tcp::acceptor acceptor, const Traffic& traffic, std::string outbound_tag);

// The counters as the statistics client prints them: every counter under
// "stat", 64-bit values written as decimal strings and a zero value left out.
std::string stats_text(const Traffic& traffic, std::string_view outbound_tag);

// `api statsquery --server=HOST:PORT`: prints what the core answers; 0 on success.
int query_stats(std::string_view server);

}  // namespace standin
