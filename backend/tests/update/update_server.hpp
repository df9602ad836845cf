#pragma once

// A loopback HTTPS server (test CA) playing the update hosts: each path
// answers as the test sets it, and the requests are counted.
#include <httplib.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "support/https_server.hpp"
#include "support/listen_in_background.hpp"

namespace halvicor::update::testing {

class UpdateServer {
 public:
  explicit UpdateServer(const ::halvicor::testing::TestPki& pki)
      : server_(pki.certificate_file.c_str(), pki.key_file.c_str()) {
    server_.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
      Handler handler;
      {
        std::lock_guard lock(mutex_);
        ++requests_[request.path];
        auto found = handlers_.find(request.path);
        if (found == handlers_.end()) {
          response.status = 404;
          return;
        }
        handler = found->second;
      }
      handler(response);
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = ::halvicor::testing::listen_in_background(server_, port_);
  }
  UpdateServer(const UpdateServer&) = delete;
  UpdateServer& operator=(const UpdateServer&) = delete;
  ~UpdateServer() {
    server_.stop();
    thread_.join();
  }

  [[nodiscard]] std::string url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(port_) + path;
  }

  // `body` with its length announced.
  void serve(const std::string& path, std::string body) {
    set(path, [body = std::move(body)](httplib::Response& response) {
      response.set_content(body, "application/octet-stream");
    });
  }
  // `body` in `pieces` chunks, without a length.
  void serve_unannounced(const std::string& path, std::string body, std::size_t pieces) {
    set(path, [body = std::move(body), pieces](httplib::Response& response) {
      auto size = (body.size() + pieces - 1) / pieces;
      response.set_chunked_content_provider("application/octet-stream",
                                            [body, size](std::size_t offset, httplib::DataSink& sink) {
                                              if (offset >= body.size()) {
                                                sink.done();
                                              } else {
                                                sink.write(body.data() + offset, std::min(size, body.size() - offset));
                                              }
                                              return true;
                                            });
    });
  }
  void answer_status(const std::string& path, int status) {
    set(path, [status](httplib::Response& response) { response.status = status; });
  }
  void redirect(const std::string& path, const std::string& to) {
    set(path, [to](httplib::Response& response) { response.set_redirect(to, 302); });
  }

  [[nodiscard]] int requests(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto found = requests_.find(path);
    return found == requests_.end() ? 0 : found->second;
  }

 private:
  using Handler = std::function<void(httplib::Response&)>;
  void set(const std::string& path, Handler handler) {
    std::lock_guard lock(mutex_);
    handlers_[path] = std::move(handler);
  }

  httplib::SSLServer server_;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::map<std::string, Handler> handlers_;
  std::map<std::string, int> requests_;
};

}  // namespace halvicor::update::testing
