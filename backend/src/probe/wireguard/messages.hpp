/*
 * Fixed byte layouts of the handshake and transport messages, with the little-endian helpers that
 * write and parse them. Offsets count from the first byte of the datagram, where a four-byte
 * header carries the type. The put and get helpers check no bounds, so callers compare the buffer
 * with the size constants first.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// Wire layout of the four WireGuard messages: sizes and field offsets.
namespace halvicor::probe::wireguard {

enum class MessageType : std::uint8_t { initiation = 1, response = 2, cookie_reply = 3, transport = 4 };

namespace initiation {
// Each offset is the previous one plus that field's length: 40 + 32 key bytes + 16 tag bytes = 88,
// then 88 + 12 + 16 = 116.
inline constexpr std::size_t sender = 4, ephemeral = 8, encrypted_static = 40, encrypted_timestamp = 88, mac1 = 116,
                             mac2 = 132, size = 148;
}
namespace response {
inline constexpr std::size_t sender = 4, receiver = 8, ephemeral = 12, encrypted_nothing = 44, mac1 = 60, mac2 = 76,
                             size = 92;
}
namespace cookie_reply {
inline constexpr std::size_t receiver = 4, nonce = 8, encrypted_cookie = 32, size = 64;
}
namespace transport {
// The smallest message is 16 header bytes plus a 16-byte tag around an empty payload.
inline constexpr std::size_t receiver = 4, counter = 8, data = 16, min_size = 32;
}

inline void put_u32le(std::span<std::uint8_t> out, std::size_t at, std::uint32_t v) noexcept {
  for (std::size_t i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline void put_u64le(std::span<std::uint8_t> out, std::size_t at, std::uint64_t v) noexcept {
  for (std::size_t i = 0; i < 8; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline std::uint32_t get_u32le(std::span<const std::uint8_t> in, std::size_t at) noexcept {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(in[at + i]) << (8 * i);
  return v;
}
inline std::uint64_t get_u64le(std::span<const std::uint8_t> in, std::size_t at) noexcept {
  std::uint64_t v = 0;
  // Widening before the shift matters: a byte promoted to int could not be shifted by 32 or more.
  for (std::size_t i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(in[at + i]) << (8 * i);
  return v;
}

// Starts a message: the type byte followed by three zero bytes.
inline void put_header(std::span<std::uint8_t> out, MessageType type) noexcept {
  out[0] = static_cast<std::uint8_t>(type);
  out[1] = out[2] = out[3] = 0;
}

// The type of a datagram, or 0 when its first four bytes are no header.
inline std::uint8_t message_type(std::span<const std::uint8_t> in) noexcept {
  // The size test runs first so that a short datagram is not indexed.
  if (in.size() < 4 || in[1] != 0 || in[2] != 0 || in[3] != 0) return 0;
  return in[0];
}

}  // namespace halvicor::probe::wireguard
