// The measurement configuration as the page sends it, any text: a prepared
// configuration or a failure text, never an exception or a blown stack, and
// what is prepared is JSON whose first socks inbound has the port.
#include <nlohmann/json.hpp>

#include "fuzz_input.hpp"
#include "proxy/measure_config.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using halvicor::fuzz::fail;
  halvicor::fuzz::FuzzInput input(data, size);
  const std::uint16_t port = input.u16();
  auto prepared = halvicor::proxy::prepare_measure_config(halvicor::fuzz::as_text(input.rest()), port);
  if (!prepared.ok()) return 0;
  auto config = nlohmann::json::parse(prepared.value(), nullptr, false);
  if (config.is_discarded()) fail("the prepared configuration is not JSON");
  for (const auto& inbound : config["inbounds"]) {
    if (inbound.is_object() && inbound.value("tag", nlohmann::json()) == "socks") {
      if (inbound["port"] != port) fail("the socks inbound does not have the port");
      return 0;
    }
  }
  fail("a configuration was prepared without a socks inbound");
}
