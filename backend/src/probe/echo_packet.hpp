#pragma once

#include <array>
#include <asio/ip/address_v4.hpp>
#include <cstdint>
#include <optional>
#include <span>

namespace halvicor::probe {

inline constexpr std::size_t kEchoPacketSize = 59;
using EchoPacket = std::array<std::uint8_t, kEchoPacketSize>;

// An IPv4 ICMP echo request carrying "vpn-client-reachability-probe00".
EchoPacket build_icmp_probe(asio::ip::address_v4 source, asio::ip::address_v4 destination, std::uint16_t identifier,
                            std::uint16_t sequence);

// RFC 1071 over big-endian words; an odd last byte is the high byte of a word.
std::uint16_t internet_checksum(std::span<const std::uint8_t> bytes) noexcept;

// The sequence number of an ICMP echo reply with this identifier, or none when
// the IPv4 packet is anything else. Addresses, checksums and payload are not examined.
std::optional<std::uint16_t> echo_reply_sequence(std::span<const std::uint8_t> packet, std::uint16_t identifier);

}  // namespace halvicor::probe
