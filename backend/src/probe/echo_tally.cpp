/*
 * Matches echo replies to the requests that were sent and sums up the round. Each sequence number
 * indexes a send time and an answered flag, so requests must be noted before their replies are
 * taken. A counted reply adds one round-trip time, and the number of those times is the number of
 * answers from which loss and status follow.
 */
#include "probe/echo_tally.hpp"

#include <algorithm>

#include "probe/echo_packet.hpp"

namespace halvicor::probe {

void EchoTally::note_sent(std::uint16_t sequence, Clock::time_point at) {
  if (sequence >= kEchoCount) return;
  sent_at_[sequence] = at;
  ++sent_;
}

EchoReply EchoTally::take_reply(std::span<const std::uint8_t> packet, Clock::time_point at) {
  auto sequence = echo_reply_sequence(packet, identifier_);
  if (!sequence) return {EchoReply::Kind::not_this_echo, 0};
  const std::uint16_t s = *sequence;
  // The range test must come first, as the sequence comes from the packet and indexes both arrays.
  if (s >= kEchoCount || !sent_at_[s] || answered_[s]) return {EchoReply::Kind::unexpected, s};
  answered_[s] = true;
  rtts_.push_back(at - *sent_at_[s]);
  return {EchoReply::Kind::counted, s};
}

EchoOutcome EchoTally::outcome() const {
  if (sent_ == 0) return {};
  const int k = valid();
  EchoOutcome outcome;
  if (k > 0) {
    auto sorted = rtts_;
    std::sort(sorted.begin(), sorted.end());
    // With four answers this is index 2, the third smallest.
    outcome.rtt = sorted[static_cast<std::size_t>(k / 2)];
  }
  outcome.loss = 1.0 - static_cast<double>(k) / static_cast<double>(sent_);
  outcome.status = k > 0 ? ProbeStatus::complete : ProbeStatus::data_plane_failed;
  return outcome;
}

}  // namespace halvicor::probe
