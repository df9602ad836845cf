/*
 * Runs an HTTP server on a background thread whose routes play good, missing, redirected,
 * broken-off and very slow downloads. The constructor registers the routes before it binds and
 * starts listening, so a request cannot meet a half-configured server. Handlers share one State
 * with the test's own thread: the mutex guards the installer bytes and the recorded User-Agents,
 * and an atomic flag ends slow transfers at shutdown.
 */
#include "support/installer_server.hpp"

#include <httplib.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "support/listen_in_background.hpp"

namespace halvicor::testing {

// Handlers keep a reference to this object, so it has to outlive the thread; the destructor joins
// before the unique_ptr frees it.
struct InstallerServer::State {
  httplib::Server server;
  int port = 0;
  std::thread thread;
  std::atomic<bool> stopping{false};
  mutable std::mutex mutex;
  std::string installer;
  std::vector<std::string> user_agents;
};

namespace {

constexpr std::size_t kAnnouncedSize = 100000;

}  // namespace

InstallerServer::InstallerServer() : state_(std::make_unique<State>()) {
  auto& s = *state_;
  s.server.set_logger([&s](const httplib::Request& request, const httplib::Response&) {
    std::lock_guard lock(s.mutex);
    // A request without the header adds an empty string, so entries still match requests one to
    // one.
    s.user_agents.push_back(request.get_header_value("User-Agent"));
  });
  s.server.Get("/installer.exe", [&s](const httplib::Request&, httplib::Response& response) {
    std::lock_guard lock(s.mutex);
    response.set_content(s.installer, "application/octet-stream");
  });
  s.server.Get("/missing", [](const httplib::Request&, httplib::Response& response) {
    response.status = 404;
    response.set_content("no such file", "text/plain");
  });
  s.server.Get("/moved", [](const httplib::Request&, httplib::Response& response) {
    response.set_redirect("/installer.exe", 302);
  });
  s.server.Get("/to-file", [](const httplib::Request&, httplib::Response& response) {
    response.set_redirect("file:///etc/hostname", 302);
  });
  s.server.Get("/cut", [](const httplib::Request&, httplib::Response& response) {
    response.set_content_provider(kAnnouncedSize, "application/octet-stream",
                                  [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                    // The first call has offset 0 and sends 1000 bytes; the next
                                    // has offset 1000 and returns false, which drops the
                                    // connection 99000 bytes short of the announced length.
                                    if (offset > 0) return false;  // hang up after the first part
                                    std::string part(1000, 'x');
                                    sink.write(part.data(), part.size());
                                    return true;
                                  });
  });
  s.server.Get("/slow", [&s](const httplib::Request&, httplib::Response& response) {
    response.set_content_provider(kAnnouncedSize, "application/octet-stream",
                                  [&s](std::size_t, std::size_t, httplib::DataSink& sink) {
                                    // At one byte per 100 ms the full body would take 10000
                                    // seconds, so the flag is checked before each byte to keep
                                    // shutdown from waiting for it.
                                    if (s.stopping) return false;
                                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                                    sink.write("x", 1);
                                    return true;
                                  });
  });
  s.port = s.server.bind_to_any_port("127.0.0.1");
  // Bound already: connections wait in the backlog until the loop takes them.
  s.thread = listen_in_background(s.server, s.port);
}

InstallerServer::~InstallerServer() {
  // The flag goes first: the listening thread ends only after running handlers do, and a /slow
  // handler watches nothing but this flag.
  state_->stopping = true;
  state_->server.stop();
  state_->thread.join();
}

std::string InstallerServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(state_->port) + path;
}

void InstallerServer::set_installer(std::string bytes) {
  std::lock_guard lock(state_->mutex);
  state_->installer = std::move(bytes);
}

std::vector<std::string> InstallerServer::user_agents() const {
  std::lock_guard lock(state_->mutex);
  return state_->user_agents;
}

}  // namespace halvicor::testing
