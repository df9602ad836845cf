#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace standin {

enum class InboundKind { socks, http, stats_api };

struct Inbound {
  InboundKind kind;
  std::uint16_t port;
};

// What the stand-in takes from a core configuration: the inbounds it serves on
// 127.0.0.1 (others, such as "tun", are not served) and the outbound whose
// traffic it counts.
struct CoreConfig {
  std::vector<Inbound> inbounds;
  // Whether the system's own traffic would come in: through a "tun" inbound
  // (the virtual adapter) or an "http" one (what the system proxy names). A
  // measurement's core has neither.
  bool takes_system_traffic = false;
  // The outbound tagged "proxy", else the first outbound's tag: all relayed
  // traffic leaves through it.
  std::string counted_outbound;
};

// Throws std::runtime_error with the reason when the text is not a configuration.
CoreConfig read_core_config(std::string_view text);

}  // namespace standin
