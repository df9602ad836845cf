/*
 * Builds the raw IPv4 packets of an echo probe and recognises the replies to them. The builder
 * writes the ICMP part and then the IP header, each with its own checksum. The reader walks the
 * same layout in reverse, but takes the header length from the packet, and hands back the sequence
 * number that ties a reply to its request.
 */
#include "probe/echo_packet.hpp"

#include <algorithm>
#include <string_view>

namespace halvicor::probe {
namespace {

constexpr std::string_view kPayload = "vpn-client-reachability-probe00";
constexpr std::size_t kIpHeader = 20;

void put_u16be(EchoPacket& out, std::size_t at, std::uint16_t value) {
  out[at] = static_cast<std::uint8_t>(value >> 8);
  out[at + 1] = static_cast<std::uint8_t>(value);
}

std::uint16_t get_u16be(std::span<const std::uint8_t> in, std::size_t at) {
  return static_cast<std::uint16_t>((in[at] << 8) | in[at + 1]);
}

}  // namespace

std::uint16_t internet_checksum(std::span<const std::uint8_t> bytes) noexcept {
  // Carries gather in the upper 16 bits and are folded back in at the end. The bytes 01 02 03 give
  // 0x0102 + 0x0300 = 0x0402, whose complement is 0xFBFD.
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    std::uint32_t high = bytes[i];
    std::uint32_t low = i + 1 < bytes.size() ? bytes[i + 1] : 0;
    sum += (high << 8) | low;
  }
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<std::uint16_t>(~sum);
}

EchoPacket build_icmp_probe(asio::ip::address_v4 source, asio::ip::address_v4 destination, std::uint16_t identifier,
                            std::uint16_t sequence) {
  static_assert(kIpHeader + 8 + kPayload.size() == kEchoPacketSize);
  EchoPacket p{};
  // ICMP echo request first: its checksum covers bytes 20 to 58.
  p[20] = 8;
  p[21] = 0;
  put_u16be(p, 24, identifier);
  put_u16be(p, 26, sequence);
  std::copy(kPayload.begin(), kPayload.end(), p.begin() + 28);
  // The checksum field is still zero here, as the sum requires, and all other ICMP bytes must
  // already be in place.
  put_u16be(p, 22, internet_checksum(std::span(p).subspan(kIpHeader)));

  // Version 4 with a header of five 32-bit words, which is the 20 bytes of kIpHeader.
  p[0] = 0x45;
  p[1] = 0;
  put_u16be(p, 2, kEchoPacketSize);
  put_u16be(p, 4, 0);
  // The Don't Fragment flag, with fragment offset zero.
  put_u16be(p, 6, 0x4000);
  p[8] = 64;
  p[9] = 1;
  auto src = source.to_bytes();
  auto dst = destination.to_bytes();
  std::copy(src.begin(), src.end(), p.begin() + 12);
  std::copy(dst.begin(), dst.end(), p.begin() + 16);
  put_u16be(p, 10, internet_checksum(std::span(p).first(kIpHeader)));
  return p;
}

std::optional<std::uint16_t> echo_reply_sequence(std::span<const std::uint8_t> packet, std::uint16_t identifier) {
  if (packet.size() < kIpHeader || (packet[0] >> 4) != 4 || packet[9] != 1) return std::nullopt;
  // The low four bits count 32-bit words: 0x45 gives 20 bytes, while 0x46 gives 24 and moves the
  // ICMP part along.
  const std::size_t h = std::size_t{packet[0] & 0x0Fu} * 4;
  // Rejects a header length below the minimum and makes sure the eight ICMP header bytes read
  // below exist.
  if (h < kIpHeader || packet.size() < h + 8) return std::nullopt;
  if (packet[h] != 0 || packet[h + 1] != 0) return std::nullopt;
  if (get_u16be(packet, h + 4) != identifier) return std::nullopt;
  return get_u16be(packet, h + 6);
}

}  // namespace halvicor::probe
