// The echo reply check on whatever comes out of the tunnel, and the probe
// packet built from any addresses and numbers.
#include <asio/ip/address_v4.hpp>
#include <vector>

#include "fuzz_input.hpp"
#include "probe/echo_packet.hpp"

namespace {

using halvicor::fuzz::fail;
using namespace halvicor::probe;

// The rule written out plainly: IPv4, ICMP, a header of at least 20 bytes
// that the packet holds with 8 bytes of ICMP behind it, type 0 code 0, the
// identifier asked for; the sequence number big endian.
std::optional<std::uint16_t> reference_sequence(std::span<const std::uint8_t> p, std::uint16_t identifier) {
  if (p.size() < 20 || p[0] / 16 != 4 || p[9] != 1) return std::nullopt;
  std::size_t header = (p[0] % 16) * 4;
  if (header < 20 || p.size() < header + 8) return std::nullopt;
  if (p[header] != 0 || p[header + 1] != 0) return std::nullopt;
  if (p[header + 4] * 256 + p[header + 5] != identifier) return std::nullopt;
  return static_cast<std::uint16_t>(p[header + 6] * 256 + p[header + 7]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  halvicor::fuzz::FuzzInput input(data, size);
  auto source = asio::ip::address_v4(static_cast<asio::ip::address_v4::uint_type>(input.u64()));
  auto destination = asio::ip::address_v4(static_cast<asio::ip::address_v4::uint_type>(input.u64()));
  auto identifier = input.u16();
  auto sequence = input.u16();

  // Exactly as many bytes as given, so that a read past the end is seen.
  auto rest = input.rest();
  std::vector<std::uint8_t> packet(rest.begin(), rest.end());
  if (echo_reply_sequence(packet, identifier) != reference_sequence(packet, identifier)) {
    fail("the echo reply check disagrees with the rule");
  }

  auto probe = build_icmp_probe(source, destination, identifier, sequence);
  if (internet_checksum(std::span(probe).first(20)) != 0 || internet_checksum(std::span(probe).subspan(20)) != 0) {
    fail("a probe whose checksums do not add up");
  }
  probe[20] = 0;  // the same packet as a reply
  if (echo_reply_sequence(probe, identifier) != sequence) fail("a reply to the probe is not recognised");
  return 0;
}
