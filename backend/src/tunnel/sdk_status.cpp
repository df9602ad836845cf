#include "tunnel/sdk_status.hpp"

#include <system_error>

#include "app/command_table.gen.hpp"
#include "app/utf8_text.hpp"
#include "platform/file_version.hpp"
#include "platform/path_text.hpp"
#include "tunnel/sdk_version.hpp"

namespace halvicor::tunnel {
namespace {

// Any entry counts, a folder included; a probe that fails counts as nothing there.
std::string first_existing(const std::vector<std::filesystem::path>& candidates) {
  for (const auto& candidate : candidates) {
    std::error_code ec;
    if (std::filesystem::exists(candidate, ec)) return utf8_lossy(platform::path_text(candidate));
  }
  return {};
}

}  // namespace

nlohmann::ordered_json sdk_status_reply(const SdkInner& inner, const SdkSearchPlaces& places) {
  const bool installed = inner.sdk.has_value();
  std::string version;
  std::string path;
  bool outdated = false;
  if (installed) {
    path = inner.sdk->path();
    version = file_version_text(platform::read_file_version(inner.sdk->file()));
    outdated = sdk_version_outdated(version);
  } else {
    path = first_existing(sdk_status_candidates(places));
  }
  return {
      {"installed", installed},
      {"version", version},
      {"path", path},
      {"error", installed ? std::string() : inner.sdk_error},
      {"outdated", outdated},
      {"mock", false},
      {"installerAvailable", true},
      {"arch", "x64"},
  };
}

}  // namespace halvicor::tunnel

namespace halvicor::commands {

CommandReply sdk_status(CommandContext& ctx) {
  auto inner = ctx.state.lock();
  return tunnel::sdk_status_reply(*inner, tunnel::current_sdk_search_places());
}

}  // namespace halvicor::commands
