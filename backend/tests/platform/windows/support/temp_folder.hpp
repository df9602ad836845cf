#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace halvicor::testing {

// A fresh folder that TMP and TEMP point at for the life of the object, so that
// GetTempPathW, and with it the log file, lands there. `name_prefix` may hold
// any Unicode text.
class TempFolder {
 public:
  explicit TempFolder(std::wstring_view name_prefix = L"halvicor-test");
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder();

  [[nodiscard]] const std::filesystem::path& path() const noexcept { return path_; }

 private:
  std::filesystem::path path_;
  std::optional<std::wstring> previous_tmp_;
  std::optional<std::wstring> previous_temp_;
};

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace halvicor::testing
