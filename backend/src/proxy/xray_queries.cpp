// The two short runs of the core's executable beside the running core: its
// statistics client and its version, each within a time limit.
#include "proxy/xray_queries.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <sstream>

#include "base/utf8_text.hpp"
#include "log/core_log.hpp"
#include "platform/path_text.hpp"
#include "proxy/captured_run.hpp"

namespace halvicor::proxy {
namespace {

// Both queries run through here, so a run that hits its limit is logged in the same way for each.
// It is still returned as a result, not as a failure, and the callers have to look at succeeded()
// before they use the output.
Result<CapturedRun> run_query(const std::filesystem::path& exe, const std::vector<std::string>& arguments,
                              std::chrono::milliseconds limit) {
  auto run = run_captured(exe, arguments, limit);
  if (run.ok() && run.value().killed) {
    // Counted as a double so that fractions survive: 5000 ms is logged as 5 s and 1500 ms as 1.5
    // s.
    const auto seconds = std::chrono::duration<double>(limit).count();
    append_core_log(
        fmt::format("xray: `{}` did not end within {:g} s and was killed", fmt::join(arguments, " "), seconds));
  }
  return run;
}

// The second word of the first line: "Xray 1.8.24 (...)" gives "1.8.24".
std::string version_word(const std::string& output) {
  auto text = utf8_lossy(output);
  // Without a line break find gives npos, and substr then takes the whole text.
  std::istringstream first_line(text.substr(0, text.find('\n')));
  std::string word;
  first_line >> word;
  // A failed extraction can leave the string as it was, so without this an output of just "Xray"
  // would give "Xray" as the version.
  word.clear();
  first_line >> word;
  return word;
}

}  // namespace

Result<XrayTraffic> query_xray_traffic(const XrayProcess& core, std::chrono::milliseconds limit) {
  // The executable acts as a client here and asks the running core over the loopback address, at
  // the port stored when that core was started.
  auto run =
      run_query(core.exe_path(), {"api", "statsquery", fmt::format("--server=127.0.0.1:{}", core.api_port())}, limit);
  if (!run.ok()) return Result<XrayTraffic>::failure("could not query xray stats: " + run.error());
  if (!run.value().succeeded()) return Result<XrayTraffic>::failure("xray stats query failed");
  auto traffic = read_xray_traffic(run.value().output);
  if (!traffic.ok()) return Result<XrayTraffic>::failure("could not parse xray stats: " + traffic.error());
  return traffic;
}

ReplyJson core_status_reply(const Result<std::filesystem::path>& located, std::chrono::milliseconds limit) {
  // One builder for every outcome, so the reply has the same four keys each time, with empty text
  // where there is nothing to tell.
  auto reply = [](bool present, std::string version, std::string path, std::string error) {
    return ReplyJson{{"present", present}, {"version", version}, {"path", path}, {"error", error}};
  };
  if (!located.ok()) return reply(false, "", "", located.error());
  // A file path need not be valid Unicode, so it is cleaned before it enters the reply.
  auto path = utf8_lossy(platform::path_text(located.value()));
  auto run = run_query(located.value(), {"version"}, limit);
  // A file that was found but cannot be run counts as not present, though its path is still
  // reported.
  if (!run.ok()) return reply(false, "", path, "could not run the core: " + run.error());
  // This one did start, so it counts as present, with an empty version.
  if (!run.value().succeeded()) return reply(true, "", path, "the core did not report a version");
  return reply(true, version_word(run.value().output), path, "");
}

}  // namespace halvicor::proxy
