#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

#include "base/result.hpp"
#include "probe/wireguard/crypto.hpp"
#include "probe/wireguard/noise.hpp"
#include "probe/wireguard/outcome.hpp"
#include "probe/wireguard/replay_window.hpp"

namespace halvicor::probe::wireguard {

// The initiator's side of WireGuard with one peer: it starts handshakes,
// processes the peer's answers (response, cookie reply, transport data) and
// encrypts packets once a session exists. It keeps no timers: its owner decides
// when to send and when to give up.
class PeerState {
 public:
  // Fails when the peer's public key gives no shared secret.
  static Result<PeerState> create(const SecretKey& local_private, const PublicKey& peer_public,
                                  const std::optional<SecretKey>& preshared, std::uint32_t local_index);

  // Writes a handshake initiation. Without `force_resend`, nothing is written
  // while an earlier initiation is younger than the rekey timeout.
  Outcome format_handshake_initiation(std::span<std::uint8_t> out, bool force_resend);

  // Processes one datagram from the peer. An empty datagram hands out the next
  // queued packet once a session exists, or nothing.
  Outcome decapsulate(std::span<const std::uint8_t> datagram, std::span<std::uint8_t> out);

  // Encrypts an IP packet for the peer; before a session exists the packet is
  // queued and a handshake initiation is written instead.
  Outcome encapsulate(std::span<const std::uint8_t> packet, std::span<std::uint8_t> out);

  [[nodiscard]] bool has_session() const noexcept { return session_.has_value(); }
  [[nodiscard]] std::uint32_t local_index() const noexcept { return local_index_; }

  static constexpr auto kRekeyTimeout = std::chrono::seconds(5);
  static constexpr auto kCookieLifetime = std::chrono::seconds(120);
  static constexpr std::uint64_t kRejectAfterMessages = ~std::uint64_t{0} - (std::uint64_t{1} << 13);
  static constexpr std::size_t kMaxQueued = 16;

 private:
  struct Pending {
    HandshakeState state;
    SecretKey ephemeral_private;
    Mac sent_mac1{};
    std::chrono::steady_clock::time_point sent_at;
  };
  struct Cookie {
    Mac value{};
    std::chrono::steady_clock::time_point received_at;
  };
  struct Session {
    std::uint32_t remote_index = 0;
    SecretKey send_key;
    SecretKey receive_key;
    std::uint64_t send_counter = 0;
    ReplayWindow replay;
  };

  PeerState() = default;

  Outcome consume_response(std::span<const std::uint8_t> datagram, std::span<std::uint8_t> out);
  Outcome consume_cookie_reply(std::span<const std::uint8_t> datagram);
  Outcome consume_transport(std::span<const std::uint8_t> datagram, std::span<std::uint8_t> out);
  Outcome seal_transport(std::span<const std::uint8_t> plaintext, std::span<std::uint8_t> out);

  SecretKey local_private_;
  PublicKey local_public_{};
  PublicKey peer_public_{};
  SecretKey preshared_;
  SecretKey static_shared_;
  std::uint32_t local_index_ = 0;
  Hash peer_mac1_key_{};
  Hash own_mac1_key_{};
  Hash peer_cookie_key_{};

  std::optional<Pending> pending_;
  std::optional<Cookie> cookie_;
  std::optional<Session> session_;
  std::deque<std::vector<std::uint8_t>> queued_;
};

}  // namespace halvicor::probe::wireguard
