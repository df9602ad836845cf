// The stand-in Xray core. Command lines:
//   run -c stdin:                        read the configuration, serve its inbounds
//   api statsquery --server=HOST:PORT    print the running core's counters
//   version                              print the version line
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <csignal>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "core_config.hpp"
#include "proxy_inbounds.hpp"
#include "script.hpp"
#include "stats_api.hpp"
#include "system_traffic.hpp"

namespace {

using asio::ip::tcp;

// Exit status for a core that never got to serve: an unreadable configuration or a port it cannot
// listen on. It differs from the 1 that usage() and a failed query_stats return.
constexpr int kStartFailed = 23;

// The reason goes to standard output, not standard error, and std::endl flushes it. Callers return
// the result at once, so it becomes the exit status of the process.
int fail_start(const std::string& reason) {
  std::cout << "Failed to start: " << reason << std::endl;
  return kStartFailed;
}

int run_core() {
  // The whole configuration is read before anything else, as the real core does.
  std::string text{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
  // The script plays after standard input is drained, so the parent can finish writing the
  // configuration even if EXIT or HANG is set, and before parsing, so those apply to a malformed
  // configuration too.
  standin::play_script("RUN");

  standin::CoreConfig config;
  try {
    config = standin::read_core_config(text);
  } catch (const std::exception& e) {
    return fail_start(std::string("failed to load config: ") + e.what());
  }

  asio::io_context io;
  // Like the real core, it runs until it is killed, inbounds or not.
  auto keep_running = asio::make_work_guard(io);
  // The sessions, the statistics answers and the generated traffic all hold references to these
  // counters, so they must stay in a frame that lasts as long as io.run().
  standin::Traffic traffic;
  for (const auto& inbound : config.inbounds) {
    // Opening a port only makes it listen: no accept runs before io.run(), so when a later inbound
    // fails, the process ends without having served the earlier ones.
    tcp::acceptor acceptor(io);
    try {
      tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), inbound.port);
      acceptor.open(endpoint.protocol());
      // Lets a restarted core take its port again while connections of the previous one are still
      // in TIME_WAIT.
      acceptor.set_option(tcp::acceptor::reuse_address(true));
      acceptor.bind(endpoint);
      acceptor.listen();
    } catch (const std::system_error& e) {
      return fail_start("failed to listen on 127.0.0.1:" + std::to_string(inbound.port) + ": " + e.what());
    }
    // The acceptor is moved into the chosen server, because one left in this loop would close at
    // the end of the iteration.
    switch (inbound.kind) {
      case standin::InboundKind::socks:
        standin::serve_socks(std::move(acceptor), traffic);
        break;
      case standin::InboundKind::http:
        standin::serve_http_connect(std::move(acceptor), traffic);
        break;
      case standin::InboundKind::stats_api:
        standin::serve_stats(std::move(acceptor), traffic, config.counted_outbound);
        break;
    }
  }
  if (auto rate = standin::system_traffic_rate(); rate && config.takes_system_traffic) {
    standin::generate_system_traffic(io, traffic, *rate);
  }
  // A single thread runs every coroutine, which is what allows plain integers as counters.
  io.run();
  return 0;
}

int usage() {
  std::cerr << "usage: xray run -c stdin: | xray api statsquery --server=HOST:PORT | xray version\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // With the signal ignored, a write to a pipe whose reader has gone returns an error instead of
  // killing the process.
  std::signal(SIGPIPE, SIG_IGN);
  std::vector<std::string_view> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "run" && args[1] == "-c" && args[2] == "stdin:") return run_core();
  if (args.size() == 3 && args[0] == "api" && args[1] == "statsquery" && args[2].starts_with("--server=")) {
    standin::play_script("API");
    return standin::query_stats(args[2].substr(std::string_view("--server=").size()));
  }
  if (args.size() == 1 && args[0] == "version") {
    standin::play_script("VERSION");
    std::cout << "Xray 1.8.24 (stand-in core) linux/amd64\n";
    return 0;
  }
  return usage();
}
