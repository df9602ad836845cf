#include "support/standin_sdk.hpp"

#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "platform/dynamic_library.hpp"
#include "support/temp_folder.hpp"

namespace halvicor::testing {

std::filesystem::path standin_sdk_path(const std::string& variant) {
  const char* bin = std::getenv("HALVICOR_BIN_DIR");
  if (bin == nullptr) throw std::runtime_error("HALVICOR_BIN_DIR is not set");
  std::filesystem::path folder(bin);
  // "unversioned" gives sdk-variants/unversioned/wgbooster.dll under the binary folder; no variant
  // gives the file directly in it.
  if (!variant.empty()) folder = folder / "sdk-variants" / variant;
  return folder / "wgbooster.dll";
}

tunnel::SdkLibrary load_standin_sdk(const std::string& variant) {
  auto path = standin_sdk_path(variant);
  auto opened = platform::DynamicLibrary::open(path);
  auto* library = std::get_if<platform::DynamicLibrary>(&opened);
  if (library == nullptr) throw std::runtime_error("cannot load " + path.string());
  // The opened library is moved into the result, which then owns it.
  return tunnel::SdkLibrary(path, std::move(*library));
}

QuietSdkSearch::QuietSdkSearch() {
  for (auto name : {"WIRESOCK_SDK_DLL", "ProgramFiles", "ProgramW6432", "ProgramFiles(x86)"}) unset(name);
  set("HALVICOR_EXECUTABLE_DIR", "");
}

SdkJournal::SdkJournal(const std::filesystem::path& file) : file_(file) {
  env_.set("HALVICOR_SDK_JOURNAL", file.string());
}

std::vector<nlohmann::json> SdkJournal::entries() const {
  std::vector<nlohmann::json> out;
  // A journal not yet written reads as empty text and gives no entries; a malformed line throws.
  std::istringstream in(read_file(file_));
  std::string line;
  while (std::getline(in, line)) out.push_back(nlohmann::json::parse(line));
  return out;
}

std::vector<std::string> SdkJournal::calls() const {
  std::vector<std::string> out;
  for (const auto& entry : entries()) {
    // Entries without a "call" field are skipped, so this list can be shorter than entries().
    if (entry.contains("call")) out.push_back(entry["call"].get<std::string>());
  }
  return out;
}

}  // namespace halvicor::testing
