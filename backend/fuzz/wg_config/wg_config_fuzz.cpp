// The WireGuard configuration text as the page hands it to `connect`.
#include "fuzz_input.hpp"
#include "tunnel_config/wg_config.hpp"

namespace {

using halvicor::fuzz::fail;

// What a normalised list may not hold: empty entries, or blanks at an entry's ends.
void check_list(const std::optional<std::string>& list) {
  if (!list) return;
  if (list->empty() || list->front() == ',' || list->back() == ',' || list->find(",,") != std::string::npos) {
    fail("a normalised list holds an empty entry");
  }
  if (list->find(" ,") != std::string::npos || list->find(", ") != std::string::npos) {
    fail("a normalised list entry keeps blanks at its ends");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto text = halvicor::fuzz::as_text({data, size});
  auto parsed = halvicor::tunnel::parse_wg_config(text);
  if (!parsed.ok()) return 0;
  const auto& config = parsed.value();
  if (config.interface.private_key.empty() || config.interface.address.empty() || config.peer.public_key.empty() ||
      config.peer.allowed_ips.empty() || config.peer.endpoint.empty()) {
    fail("a configuration without a required value was accepted");
  }
  check_list(config.extra.allowed_apps);
  check_list(config.extra.disallowed_apps);
  check_list(config.extra.disallowed_ips);
  return 0;
}
