#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace halvicor::testing {

// A plain HTTP server on a free loopback port that plays the download server:
//   /installer.exe  200 with `installer`
//   /missing        404
//   /moved          302 to /installer.exe
//   /to-file        302 to a file: address
//   /cut            announces 100000 bytes, sends 1000 and hangs up
//   /slow           announces 100000 bytes and sends one every 100 ms
class InstallerServer {
 public:
  InstallerServer();
  InstallerServer(const InstallerServer&) = delete;
  InstallerServer& operator=(const InstallerServer&) = delete;
  ~InstallerServer();

  // "http://127.0.0.1:{port}{path}"
  [[nodiscard]] std::string url(const std::string& path) const;
  void set_installer(std::string bytes);
  // The User-Agent of each request, in order.
  [[nodiscard]] std::vector<std::string> user_agents() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace halvicor::testing
