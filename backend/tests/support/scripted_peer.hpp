#pragma once

#include <asio/io_context.hpp>
#include <asio/ip/udp.hpp>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/wg_responder.hpp"

namespace halvicor::testing {

// A UDP server on loopback, on its own thread, that answers each datagram as
// its script says: any number of datagrams, each after its own delay.
class ScriptedPeer {
 public:
  struct Reply {
    std::chrono::milliseconds delay{0};
    Datagram datagram;
  };
  using Script = std::function<std::vector<Reply>(const Datagram& received)>;

  explicit ScriptedPeer(Script script, const char* address = "127.0.0.1", unsigned short port = 0);
  ScriptedPeer(const ScriptedPeer&) = delete;
  ScriptedPeer& operator=(const ScriptedPeer&) = delete;
  ~ScriptedPeer();

  [[nodiscard]] unsigned short port() const { return socket_.local_endpoint().port(); }
  [[nodiscard]] std::string endpoint() const;

  struct Arrival {
    std::chrono::steady_clock::time_point at;
    Datagram datagram;
  };
  std::vector<Arrival> arrivals();

 private:
  void receive_next();

  Script script_;
  asio::io_context io_;
  asio::ip::udp::socket socket_;
  asio::ip::udp::endpoint sender_;
  std::array<std::uint8_t, 65536> buffer_{};
  std::mutex mutex_;
  std::vector<Arrival> arrivals_;
  std::thread thread_;
};

// A WireGuard server script: handshakes through `responder`, and each IP
// packet that comes through the tunnel is handed to `on_packet` for its answers.
using PacketScript = std::function<std::vector<ScriptedPeer::Reply>(WgResponder&, const Datagram& packet)>;
ScriptedPeer::Script wireguard_script(WgResponder& responder, PacketScript on_packet = {});

// The echo reply to a request the prober sent, optionally with another identifier or sequence.
Datagram echo_reply(const Datagram& request, std::optional<std::uint16_t> identifier = std::nullopt,
                    std::optional<std::uint16_t> sequence = std::nullopt);

}  // namespace halvicor::testing
