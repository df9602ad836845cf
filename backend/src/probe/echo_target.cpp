#include "probe/echo_target.hpp"

#include <cstdlib>

namespace halvicor::probe {

asio::ip::address_v4 echo_target() {
  const asio::ip::address_v4 standard({1, 1, 1, 1});
  const char* configured = std::getenv("HALVICOR_ECHO_TARGET");
  if (configured == nullptr) return standard;
  asio::error_code error;
  auto address = asio::ip::make_address_v4(configured, error);
  return error ? standard : address;
}

}  // namespace halvicor::probe
