#pragma once

// cpp-httplib's stop() does nothing until the listening thread has entered its
// accept loop, so a server stopped right after it was started (a test that
// ends without a request, on a machine too busy to have run that thread yet)
// would leave the thread in accept() for ever and its join with it. The loop
// is started here and the thread handed back only once the loop runs.
#include <httplib.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace halvicor::testing {

// `server` must have been bound already: `port` is what binding returned.
[[nodiscard]] inline std::thread listen_in_background(httplib::Server& server, int port) {
  if (port <= 0) throw std::runtime_error("test server: no loopback port to listen on");
  std::thread thread([&server] { server.listen_after_bind(); });
  // Bound, so the loop starts and runs until stop(): this waits on that event.
  while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return thread;
}

}  // namespace halvicor::testing
