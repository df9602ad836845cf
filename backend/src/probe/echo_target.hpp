#pragma once

#include <asio/ip/address_v4.hpp>

namespace halvicor::probe {

// Where in-tunnel echo requests go: 1.1.1.1. Tests point it at their own peer
// through HALVICOR_ECHO_TARGET (a dotted IPv4 address; anything else is ignored).
asio::ip::address_v4 echo_target();

}  // namespace halvicor::probe
