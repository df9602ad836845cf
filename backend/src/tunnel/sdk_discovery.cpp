/*
 * Works out where the SDK library may lie and loads the first copy that opens. The surroundings
 * are read once into SdkSearchPlaces; the candidate lists are then built from that value alone,
 * and their order is the order of preference. The loader walks such a list and gathers the reasons
 * for failures, and store_sdk_load keeps the outcome in the tunnel records.
 */
#include "tunnel/sdk_discovery.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <system_error>

#include "base/utf8_text.hpp"
#include "platform/environment.hpp"
#include "platform/path_text.hpp"
#include "platform/program_folders.hpp"

namespace halvicor::tunnel {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kProductFolder = "WireSock Secure Connect";

// bin, sdk, then the product folder itself.
std::vector<fs::path> paths_under(const fs::path& base) {
  const fs::path product = base / kProductFolder;
  return {product / "bin" / kSdkFileName, product / "sdk" / kSdkFileName, product / kSdkFileName};
}

// Separators and a trailing separator do not make two paths differ; letters do.
bool same_path(const fs::path& a, const fs::path& b) {
  auto ia = a.begin();
  auto ib = b.begin();
  // Path iteration yields an empty element for a trailing separator, so those are skipped: "C:/a/"
  // equals "C:\a". If one path runs out first they differ, so a folder never equals a file inside
  // it.
  for (;; ++ia, ++ib) {
    while (ia != a.end() && ia->empty()) ++ia;
    while (ib != b.end() && ib->empty()) ++ib;
    if (ia == a.end() || ib == b.end()) return ia == a.end() && ib == b.end();
    if (*ia != *ib) return false;
  }
}

std::string candidate_text(const fs::path& path) { return utf8_lossy(platform::path_text(path)); }

bool names_existing_non_folder(const fs::path& path) {
  // With the error code, a path that cannot be examined counts as absent instead of throwing.
  std::error_code ec;
  auto status = fs::status(path, ec);
  return !ec && fs::exists(status) && !fs::is_directory(status);
}

}  // namespace

SdkSearchPlaces current_sdk_search_places() {
  SdkSearchPlaces places;
  places.sdk_dll = platform::environment_path("WIRESOCK_SDK_DLL");
  // On 64-bit Windows the first two commonly name the same folder for a 64-bit program;
  // sdk_load_candidates drops such repeats. Variables that give no path are passed over.
  for (auto name : {"ProgramFiles", "ProgramW6432", "ProgramFiles(x86)"}) {
    if (auto folder = platform::environment_path(name)) places.program_files.push_back(*folder);
  }
  places.fixed_program_files = platform::fixed_program_files_folder();
  places.executable_folder = platform::executable_folder();
  return places;
}

std::vector<fs::path> sdk_load_candidates(const SdkSearchPlaces& places) {
  std::vector<fs::path> candidates;
  if (places.sdk_dll) candidates.push_back(*places.sdk_dll);
  auto bases = places.program_files;
  bases.push_back(places.fixed_program_files);
  for (const auto& base : bases) {
    for (auto& path : paths_under(base)) {
      auto seen = [&](const fs::path& other) { return same_path(other, path); };
      // The first occurrence keeps its place. If two variables and the fixed folder all name one
      // folder, nine paths shrink to three.
      if (std::none_of(candidates.begin(), candidates.end(), seen)) candidates.push_back(std::move(path));
    }
  }
  if (places.executable_folder) candidates.push_back(*places.executable_folder / kSdkFileName);
  // The bare file name comes last and is not absolute, so the loader tries it without first
  // looking for a file.
  candidates.emplace_back(kSdkFileName);
  return candidates;
}

// Unlike the load list, this one keeps repeats and leaves out the fixed folder, the executable's
// folder and the bare name.
std::vector<fs::path> sdk_status_candidates(const SdkSearchPlaces& places) {
  std::vector<fs::path> candidates;
  if (places.sdk_dll) candidates.push_back(*places.sdk_dll);
  for (const auto& base : places.program_files) {
    for (auto& path : paths_under(base)) candidates.push_back(std::move(path));
  }
  return candidates;
}

Result<SdkLibrary> load_sdk_library_from(const std::vector<fs::path>& candidates) {
  std::vector<std::string> failures;
  bool found_a_file = false;
  for (const auto& candidate : candidates) {
    const bool absolute = candidate.is_absolute();
    // Absent files are skipped without a failure text, so the message lists only candidates that
    // were really tried.
    if (absolute && !names_existing_non_folder(candidate)) continue;
    auto opened = platform::DynamicLibrary::open(candidate);
    if (auto* library = std::get_if<platform::DynamicLibrary>(&opened)) {
      return SdkLibrary(candidate, std::move(*library));
    }
    // A copy that does not load does not end the search; its reason is kept and the next candidate
    // gets its turn.
    const bool reported = std::get<platform::SystemFailure>(opened) == platform::SystemFailure::reported;
    failures.push_back(
        fmt::format("{}: {}", candidate_text(candidate),
                    reported ? "LoadLibraryExW failed" : "LoadLibraryExW failed, but system did not report the error"));
    // Only an absolute path proves that a file was there. If just the bare name fails, its reason
    // is dropped and the answer is that the product is not installed.
    found_a_file = found_a_file || absolute;
  }
  if (found_a_file) {
    return Result<SdkLibrary>::failure(fmt::format("could not load wgbooster.dll ({})", fmt::join(failures, "; ")));
  }
  return Result<SdkLibrary>::failure("WireSock Secure Connect is not installed (no wgbooster.dll found)");
}

Result<SdkLibrary> load_sdk_library() {
  return load_sdk_library_from(sdk_load_candidates(current_sdk_search_places()));
}

// A failed load leaves a library that is already held in place and only records the reason, so
// `sdk` and `sdk_error` can both be set. A successful one replaces the library and clears the old
// error.
void store_sdk_load(TunnelRecords& inner, Result<SdkLibrary> loaded) {
  if (loaded.ok()) {
    inner.sdk.reset();
    inner.sdk.emplace(std::move(loaded).value());
    inner.sdk_error.clear();
  } else {
    inner.sdk_error = loaded.error();
  }
}

}  // namespace halvicor::tunnel
