// What `api statsquery` printed: the reader answers a value or a failure
// text, and never lets anything else out.
#include "fuzz_input.hpp"
#include "proxy/xray_stats.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    auto traffic = halvicor::proxy::read_xray_traffic(halvicor::fuzz::as_text({data, size}));
    if (!traffic.ok() && traffic.error().empty()) halvicor::fuzz::fail("a failure without a text");
  } catch (...) {
    halvicor::fuzz::fail("the statistics reader threw");
  }
  return 0;
}
