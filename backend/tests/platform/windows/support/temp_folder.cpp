/*
 * Implements TempFolder, which creates a uniquely named folder and redirects TMP and TEMP to it
 * until destroyed, along with plain byte-for-byte file helpers. The old values are saved first and
 * put back by the destructor. Since the environment is shared by the whole process, nested objects
 * must end in reverse order of creation.
 */
#include "support/temp_folder.hpp"

#include <windows.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace halvicor::testing {
namespace {

std::optional<std::wstring> get_variable(const wchar_t* name) {
  // The size asked for with no buffer includes the terminating NUL, while the length returned by
  // the second call doesn't.
  DWORD size = ::GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0) return std::nullopt;
  std::vector<wchar_t> value(size);
  DWORD length = ::GetEnvironmentVariableW(name, value.data(), size);
  return std::wstring(value.data(), length);
}

void restore_variable(const wchar_t* name, const std::optional<std::wstring>& value) {
  ::SetEnvironmentVariableW(name, value ? value->c_str() : nullptr);
}

}  // namespace

TempFolder::TempFolder(std::wstring_view name_prefix)
    : previous_tmp_(get_variable(L"TMP")), previous_temp_(get_variable(L"TEMP")) {
  static std::atomic<unsigned> counter{0};
  // Read before TMP changes, so a nested folder is created inside the outer one.
  auto base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto candidate = base / (std::wstring(name_prefix) + L"-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                             std::to_wstring(counter++));
    // Fails when the name is taken, for instance by a leftover of an earlier process with the same
    // id; the next counter value is then tried.
    if (::CreateDirectoryW(candidate.c_str(), nullptr)) {
      path_ = candidate;
      break;
    }
  }
  if (path_.empty()) throw std::runtime_error("could not make a temporary folder");
  ::SetEnvironmentVariableW(L"TMP", path_.c_str());
  ::SetEnvironmentVariableW(L"TEMP", path_.c_str());
}

TempFolder::~TempFolder() {
  restore_variable(L"TMP", previous_tmp_);
  restore_variable(L"TEMP", previous_temp_);
  std::error_code ec;
  // The error_code overload reports failure without throwing, which a destructor mustn't do.
  std::filesystem::remove_all(path_, ec);
}

// A file that can't be opened reads as an empty string.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_file(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace halvicor::testing
