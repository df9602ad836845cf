#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "probe/probe_result.hpp"

namespace halvicor::probe {

inline constexpr int kEchoCount = 5;

struct EchoOutcome {
  std::optional<std::chrono::nanoseconds> rtt;  // upper median of the answered echoes
  double loss = 1.0;
  ProbeStatus status = ProbeStatus::data_plane_failed;
};

// What a packet out of the tunnel was to the tally.
struct EchoReply {
  enum class Kind {
    counted,        // the first reply to a request that was sent
    not_this_echo,  // not an echo reply, or one with another identifier
    unexpected,     // a sequence never sent, or one already answered
  };
  Kind kind = Kind::not_this_echo;
  std::uint16_t sequence = 0;  // meaningful unless not_this_echo
};

// The bookkeeping of one echo round. It reads no clock: the caller says when
// each request left and each reply was read, so that every figure follows from
// those times alone.
class EchoTally {
 public:
  using Clock = std::chrono::steady_clock;

  explicit EchoTally(std::uint16_t identifier) : identifier_(identifier) {}

  [[nodiscard]] std::uint16_t identifier() const { return identifier_; }

  // Request `sequence` (below kEchoCount) was handed to the socket at `at`.
  void note_sent(std::uint16_t sequence, Clock::time_point at);
  // A datagram came from the socket, whatever it held.
  void note_received() { ++received_; }
  // An IPv4 packet out of the tunnel, read at `at`. A reply counts once, with
  // the time since its own request left.
  EchoReply take_reply(std::span<const std::uint8_t> packet, Clock::time_point at);

  [[nodiscard]] int sent() const { return sent_; }
  [[nodiscard]] int received() const { return received_; }
  [[nodiscard]] int valid() const { return static_cast<int>(rtts_.size()); }
  [[nodiscard]] bool all_answered() const { return valid() >= sent_; }

  // The upper median of the round-trip times, the share of sent requests left
  // unanswered, and whether any answer came; nothing sent counts as all lost.
  [[nodiscard]] EchoOutcome outcome() const;

 private:
  std::uint16_t identifier_;
  std::array<std::optional<Clock::time_point>, kEchoCount> sent_at_{};
  std::array<bool, kEchoCount> answered_{};
  int sent_ = 0;
  int received_ = 0;
  std::vector<std::chrono::nanoseconds> rtts_;
};

}  // namespace halvicor::probe
