#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "tunnel/sdk_library.hpp"
#include "tunnel/tunnel_records.hpp"

namespace halvicor::tunnel {

inline constexpr std::string_view kSdkFileName = "wgbooster.dll";

// Where the SDK may be, as the environment and the system tell it at one moment.
struct SdkSearchPlaces {
  std::optional<std::filesystem::path> sdk_dll;            // WIRESOCK_SDK_DLL
  std::vector<std::filesystem::path> program_files;        // ProgramFiles, ProgramW6432, ProgramFiles(x86): those set
  std::filesystem::path fixed_program_files;               // the system's default folder for programs
  std::optional<std::filesystem::path> executable_folder;  // none when the system cannot tell
};

SdkSearchPlaces current_sdk_search_places();

// WIRESOCK_SDK_DLL; then under each Program Files folder (the fixed one last)
// the bin, sdk and top folders of the product, each path once; then beside the
// executable; then the bare name.
std::vector<std::filesystem::path> sdk_load_candidates(const SdkSearchPlaces& places);

// The shorter list sdk_status reports from: WIRESOCK_SDK_DLL, then the three
// paths under each folder named by a variable. No fixed folder, no duplicate test.
std::vector<std::filesystem::path> sdk_status_candidates(const SdkSearchPlaces& places);

// The first candidate that loads. An absolute candidate is tried only when it
// names an existing non-folder; relative ones are always tried.
Result<SdkLibrary> load_sdk_library_from(const std::vector<std::filesystem::path>& candidates);
Result<SdkLibrary> load_sdk_library();

// A success replaces the held library and empties sdk_error; a failure's text
// goes to sdk_error and leaves the held library in place.
void store_sdk_load(TunnelRecords& records, Result<SdkLibrary> loaded);

}  // namespace halvicor::tunnel
