#pragma once

// The exchange format with the tunnel SDK: records, export signatures and
// callbacks, laid out for x64 C. Written from what the program passes and
// relies on; the stand-in SDK of the tests is built from the same declarations.

#include <cstddef>
#include <cstdint>

namespace halvicor::sdk_abi {

inline constexpr std::size_t kJunkSlots = 15;

struct SdkInterface {
  const char* private_key;
  const char* address;
  const char* dns;
  const char* mtu;
  const char* listen_port;
  const void* reserved[5];
  const char* junk[kJunkSlots];
};

struct SdkPeer {
  const char* public_key;
  const char* preshared_key;
  const char* allowed_ips;
  const char* endpoint;
  std::uint32_t persistent_keepalive;
};

struct SdkExtra {
  std::uint64_t size;
  const char16_t* allowed_apps;
  const char* ignored_ips;
  const char16_t* disallowed_apps;
  const char* fourth_text;
  const void* reserved[3];
};

struct SdkTunnelState {
  std::int64_t time_since_last_handshake;  // negative until the first handshake
  std::uint64_t tx_bytes;
  std::uint64_t rx_bytes;
  float estimated_loss;
  std::int32_t estimated_rtt;
};

struct SdkEventRecord {
  std::uint32_t event_type;
  std::uint32_t status;
  std::uint64_t data;
};

static_assert(sizeof(void*) == 8, "the SDK records are laid out for 64-bit code");

static_assert(sizeof(SdkInterface) == 200 && alignof(SdkInterface) == 8);
static_assert(offsetof(SdkInterface, private_key) == 0);
static_assert(offsetof(SdkInterface, address) == 8);
static_assert(offsetof(SdkInterface, dns) == 16);
static_assert(offsetof(SdkInterface, mtu) == 24);
static_assert(offsetof(SdkInterface, listen_port) == 32);
static_assert(offsetof(SdkInterface, reserved) == 40);
static_assert(offsetof(SdkInterface, junk) == 80);

static_assert(sizeof(SdkPeer) == 40 && alignof(SdkPeer) == 8);
static_assert(offsetof(SdkPeer, public_key) == 0);
static_assert(offsetof(SdkPeer, preshared_key) == 8);
static_assert(offsetof(SdkPeer, allowed_ips) == 16);
static_assert(offsetof(SdkPeer, endpoint) == 24);
static_assert(offsetof(SdkPeer, persistent_keepalive) == 32);

static_assert(sizeof(SdkExtra) == 64 && alignof(SdkExtra) == 8);
static_assert(offsetof(SdkExtra, size) == 0);
static_assert(offsetof(SdkExtra, allowed_apps) == 8);
static_assert(offsetof(SdkExtra, ignored_ips) == 16);
static_assert(offsetof(SdkExtra, disallowed_apps) == 24);
static_assert(offsetof(SdkExtra, fourth_text) == 32);
static_assert(offsetof(SdkExtra, reserved) == 40);

static_assert(sizeof(SdkTunnelState) == 32);
static_assert(offsetof(SdkTunnelState, time_since_last_handshake) == 0);
static_assert(offsetof(SdkTunnelState, tx_bytes) == 8);
static_assert(offsetof(SdkTunnelState, rx_bytes) == 16);
static_assert(offsetof(SdkTunnelState, estimated_loss) == 24);
static_assert(offsetof(SdkTunnelState, estimated_rtt) == 28);

static_assert(sizeof(SdkEventRecord) == 16);
static_assert(offsetof(SdkEventRecord, event_type) == 0);
static_assert(offsetof(SdkEventRecord, status) == 4);
static_assert(offsetof(SdkEventRecord, data) == 8);

// The SDK may call these at any time, on any thread; the pointers are valid only during the call.
using LogCallback = void (*)(const char* text);
using EventCallback = void (*)(const SdkEventRecord* record);

// Exports, looked up as prefix + name ("wgb_" or "wgbp_"); booleans travel as one byte.
using GetHandleExFn = void* (*)(LogCallback log, std::int32_t level, EventCallback event, void* context, bool flag);
using CreateTunnelExFn = std::int32_t (*)(void* handle, const char16_t* name, const SdkInterface* iface,
                                          const SdkPeer* peer, const SdkExtra* extra);
using SetNetworkLockModeFn = std::int32_t (*)(void* handle, bool enabled);
using HandleResultFn = std::int32_t (*)(void* handle);  // start_tunnel, drop_all_tcp_sockets, get_tunnel_active
using HandleOnlyFn = void (*)(void* handle);            // stop_tunnel, release_handle
using DropTunnelFn = void (*)(void* handle, bool preserve);
using GetTunnelStateFn = SdkTunnelState (*)(void* handle);
// The one export without a prefix: wg_reset_network_lock.
using ResetNetworkLockFn = std::int32_t (*)();

inline constexpr std::int32_t kSuccess = 1;
inline constexpr std::int32_t kLogLevel = 2;

}  // namespace halvicor::sdk_abi
