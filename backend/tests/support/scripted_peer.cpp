/*
 * Answers UDP datagrams from a script on one background thread, and builds the scripts and echo
 * replies that tunnel tests need. Each arrival is recorded, passed to the script, and its replies
 * are put on timers; then the next receive is armed. Socket, buffer and timers are used by the io
 * thread once it runs, while the mutex guards the arrivals a test reads from its own thread.
 */
#include "support/scripted_peer.hpp"

#include <asio/buffer.hpp>
#include <asio/ip/v6_only.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <memory>

#include "probe/wireguard/messages.hpp"

namespace halvicor::testing {

ScriptedPeer::ScriptedPeer(Script script, const char* address, unsigned short port)
    : script_(std::move(script)), socket_(io_) {
  asio::ip::udp::endpoint local(asio::ip::make_address(address), port);
  socket_.open(local.protocol());
  if (local.address().is_v6()) socket_.set_option(asio::ip::v6_only(true));
  socket_.bind(local);
  // Armed before the thread starts, because run() returns at once when the context has no work.
  receive_next();
  thread_ = std::thread([this] { io_.run(); });
}

ScriptedPeer::~ScriptedPeer() {
  // Stopping abandons the pending receive and any replies whose delay has not passed, so the join
  // does not wait for them.
  asio::post(io_, [this] { io_.stop(); });
  thread_.join();
}

std::string ScriptedPeer::endpoint() const {
  auto local = socket_.local_endpoint();
  if (local.address().is_v6()) return "[" + local.address().to_string() + "]:" + std::to_string(local.port());
  return local.address().to_string() + ":" + std::to_string(local.port());
}

std::vector<ScriptedPeer::Arrival> ScriptedPeer::arrivals() {
  std::lock_guard lock(mutex_);
  return arrivals_;
}

void ScriptedPeer::receive_next() {
  socket_.async_receive_from(asio::buffer(buffer_), sender_, [this](asio::error_code error, std::size_t size) {
    if (error == asio::error::operation_aborted) return;
    if (!error) {
      Datagram received(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(size));
      {
        std::lock_guard lock(mutex_);
        arrivals_.push_back({std::chrono::steady_clock::now(), received});
      }
      // The script runs without the lock, so a slow one does not block arrivals(); an empty script
      // means the peer only records.
      for (auto& reply : script_ ? script_(received) : std::vector<Reply>{}) {
        // The handler holds the timer and datagram by shared_ptr, since both must live until the
        // delay is over.
        auto timer = std::make_shared<asio::steady_timer>(io_, reply.delay);
        auto datagram = std::make_shared<Datagram>(std::move(reply.datagram));
        // Copied because the next receive overwrites sender_ before a delayed reply goes out.
        auto to = sender_;
        timer->async_wait([this, timer, datagram, to](asio::error_code) {
          asio::error_code ignored;
          socket_.send_to(asio::buffer(*datagram), to, 0, ignored);
        });
      }
    }
    receive_next();
  });
}

ScriptedPeer::Script wireguard_script(WgResponder& responder, PacketScript on_packet) {
  return [&responder, on_packet](const Datagram& received) {
    std::vector<ScriptedPeer::Reply> replies;
    if (auto answer = responder.receive(received)) replies.push_back({std::chrono::milliseconds(0), *answer});
    if (on_packet) {
      // Takes the packets out of the responder so that the next datagram does not answer them
      // again.
      auto packets = std::move(responder.inbound);
      responder.inbound.clear();
      for (const auto& packet : packets) {
        for (auto& reply : on_packet(responder, packet)) replies.push_back(std::move(reply));
      }
    }
    return replies;
  };
}

Datagram echo_reply(const Datagram& request, std::optional<std::uint16_t> identifier,
                    std::optional<std::uint16_t> sequence) {
  // The request must hold at least 59 bytes; anything after them is dropped.
  Datagram reply(request.begin(), request.begin() + 59);
  // Swaps the IPv4 source (bytes 12 to 15) and destination (16 to 19).
  std::swap_ranges(reply.begin() + 12, reply.begin() + 16, reply.begin() + 16);
  // ICMP starts after the 20-byte IPv4 header, and type 0 is an echo reply.
  reply[20] = 0;
  if (identifier) {
    // Network byte order: 0x1234 is stored as 0x12, then 0x34.
    reply[24] = static_cast<std::uint8_t>(*identifier >> 8);
    reply[25] = static_cast<std::uint8_t>(*identifier);
  }
  if (sequence) {
    reply[26] = static_cast<std::uint8_t>(*sequence >> 8);
    reply[27] = static_cast<std::uint8_t>(*sequence);
  }
  return reply;
}

}  // namespace halvicor::testing
