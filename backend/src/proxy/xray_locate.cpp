/*
 * Finds the core's executable on disk. The program's own folder is tried first under the exact
 * platform file name, then the fallback folder is searched for a regular file whose name starts
 * with "xray". File system errors on the way count as not found, so they end in the one failure
 * message that names the fallback folder.
 */
#include <fmt/format.h>

#include "base/utf8_text.hpp"
#include "platform/child_process.hpp"
#include "platform/path_text.hpp"
#include "platform/process_info.hpp"
#include "proxy/xray_process.hpp"

#ifndef HALVICOR_XRAY_FALLBACK_DIR
#error "HALVICOR_XRAY_FALLBACK_DIR must name the development folder of the core"
#endif

namespace halvicor::proxy {
namespace {

namespace fs = std::filesystem;

// The file name as UTF-8, or none when the system's name is not valid Unicode.
[[maybe_unused]] std::optional<std::string> unicode_name(const std::string& native) {
  // utf8_lossy changes nothing but invalid sequences, so any difference means that the name is not
  // valid UTF-8.
  if (utf8_lossy(native) != native) return std::nullopt;
  return native;
}

[[maybe_unused]] std::optional<std::string> unicode_name(const std::wstring& native) {
  std::u16string units(native.begin(), native.end());
  auto text = utf16_to_utf8(units);
  // UTF-8 cannot carry an unpaired surrogate, so a name that holds one does not come back equal.
  if (utf8_to_utf16(text) != units) return std::nullopt;
  return text;
}

bool names_regular_file(const fs::path& path) {
  std::error_code ec;
  // With an error code the call does not throw, and a missing or unreadable path gives false.
  return fs::is_regular_file(path, ec);
}

}  // namespace

Result<fs::path> locate_xray_in(const fs::path& program_path, const fs::path& fallback_folder) {
  if (!program_path.empty() && program_path.has_parent_path()) {
    auto beside = program_path.parent_path() / platform::executable_file_name("xray");
    if (names_regular_file(beside)) return beside;
  }

  std::error_code ec;
  fs::directory_iterator entries(fallback_folder, ec);
  if (!ec) {
    // The order of a directory listing is unspecified, so with several matches any one of them may
    // be taken.
    for (; entries != fs::directory_iterator(); entries.increment(ec)) {
      if (ec) break;
      auto name = unicode_name(entries->path().filename().native());
      // The prefix also accepts names such as "xray-linux"; the file check then skips folders with
      // such a name.
      if (name && name->starts_with("xray") && names_regular_file(entries->path())) return entries->path();
    }
  }
  return Result<fs::path>::failure(
      fmt::format("xray core not found — run `make build` (looked beside the app and in {})",
                  platform::path_text(fallback_folder)));
}

Result<fs::path> locate_xray() {
  return locate_xray_in(platform::current_executable_path(), fs::path(HALVICOR_XRAY_FALLBACK_DIR));
}

}  // namespace halvicor::proxy
