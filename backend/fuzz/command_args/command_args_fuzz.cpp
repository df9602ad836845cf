// The command argument readers, given what the bridge hands the dispatcher:
// any JSON within the depth limit. A reader may refuse only with ArgError.
#include "app/command_args.hpp"
#include "app/json_depth.hpp"
#include "fuzz_input.hpp"
#include "program/command_table.gen.hpp"

namespace {

using nlohmann::json;
namespace commands = halvicor::commands;

template <class Reader>
void read_with(Reader reader, const json& args) {
  try {
    (void)reader(args);
  } catch (const halvicor::ArgError& e) {
    if (std::string_view(e.what()).find("invalid args `") != 0) halvicor::fuzz::fail("an ArgError without its prefix");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  json args;
  try {
    args = halvicor::parse_json_within_depth(halvicor::fuzz::as_text({data, size}));
  } catch (const std::exception&) {
    return 0;  // the bridge refuses it, or hands on an empty object
  }
  read_with(commands::read_connect_args, args);
  read_with(commands::read_install_sdk_args, args);
  read_with(commands::read_xray_start_args, args);
  read_with(commands::read_xray_measure_args, args);
  read_with(commands::read_probe_routes_args, args);
  read_with(commands::read_log_line_args, args);
  read_with(commands::read_set_tray_labels_args, args);
  read_with(commands::read_set_minimize_to_tray_args, args);
  return 0;
}
