#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "probe/wireguard/crypto.hpp"
#include "probe/wireguard/noise.hpp"
#include "probe/wireguard/replay_window.hpp"

namespace halvicor::testing {

using probe::wireguard::Bytes;
using probe::wireguard::PublicKey;
using probe::wireguard::SecretKey;
using Datagram = std::vector<std::uint8_t>;

// The responder's side of WireGuard, built from the same primitives as the
// initiator, for tests that script what a server answers.
class WgResponder {
 public:
  struct Options {
    bool under_load = false;         // demand a valid mac2, answering with a cookie reply otherwise
    bool refuse_every_mac2 = false;  // under load for good: every initiation gets a cookie reply
    std::optional<SecretKey> preshared;
  };
  static Options with(bool under_load, bool refuse_every_mac2 = false, std::optional<SecretKey> preshared = {}) {
    Options o;
    o.under_load = under_load;
    o.refuse_every_mac2 = refuse_every_mac2;
    o.preshared = std::move(preshared);
    return o;
  }

  WgResponder(const SecretKey& static_private, const PublicKey& initiator_public, Options options);

  // Answers a datagram from the initiator: a response, a cookie reply, or
  // nothing. `source` stands for the sender's address in the cookie.
  std::optional<Datagram> receive(Bytes datagram, std::string_view source = "127.0.0.1:5555");

  // A transport message to the initiator; the counter advances unless given.
  Datagram seal(Bytes packet, std::optional<std::uint64_t> counter = std::nullopt);

  [[nodiscard]] const PublicKey& public_key() const noexcept { return public_; }
  [[nodiscard]] bool has_session() const noexcept { return session_.has_value(); }

  Options options;
  int initiations = 0;  // initiations that passed mac1
  int cookie_replies = 0;
  int keepalives = 0;
  std::vector<Datagram> inbound;  // decrypted non-empty transport payloads, padding included
  std::string last_rejection;

 private:
  std::optional<Datagram> consume_initiation(Bytes datagram, std::string_view source);
  Datagram cookie_reply(Bytes datagram, std::string_view source);

  SecretKey static_private_;
  PublicKey public_{};
  PublicKey initiator_public_{};
  SecretKey cookie_secret_;
  std::uint32_t index_ = 0x51525354;
  std::array<std::uint8_t, 12> last_timestamp_{};

  struct Session {
    std::uint32_t initiator_index = 0;
    SecretKey send_key;
    SecretKey receive_key;
    std::uint64_t send_counter = 0;
    probe::wireguard::ReplayWindow replay;
  };
  std::optional<Session> session_;
};

// A key pair for tests.
struct TestKeys {
  SecretKey private_key = probe::wireguard::random_private_key();
  PublicKey public_key = probe::wireguard::x25519_public(private_key);
};

std::string base64(Bytes bytes);

}  // namespace halvicor::testing
