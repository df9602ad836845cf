#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace halvicor::testing {

// A certificate authority and a server certificate for "localhost" and
// 127.0.0.1, made afresh for each test and written to `folder` as PEM files.
struct TestPki {
  explicit TestPki(const std::filesystem::path& folder);
  std::filesystem::path ca_file;
  std::filesystem::path certificate_file;
  std::filesystem::path key_file;
};

// An HTTPS server on a free loopback port. It reads each request's head and
// answers with `status` and an empty body, or, given 0, never answers.
class HttpsServer {
 public:
  HttpsServer(const TestPki& pki, int status);
  HttpsServer(const HttpsServer&) = delete;
  HttpsServer& operator=(const HttpsServer&) = delete;
  ~HttpsServer();

  [[nodiscard]] std::uint16_t port() const noexcept;
  // The first line of each request received so far.
  [[nodiscard]] std::vector<std::string> request_lines() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace halvicor::testing
