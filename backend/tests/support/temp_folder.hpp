#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace halvicor::testing {

// A fresh folder that TMPDIR points at for the life of the object, so that the
// log file and everything else the program puts in the temporary folder lands
// there.
class TempFolder {
 public:
  TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder();

  [[nodiscard]] const std::filesystem::path& path() const noexcept { return path_; }

 private:
  std::filesystem::path path_;
  std::optional<std::string> previous_tmpdir_;
};

std::string read_file(const std::filesystem::path& path);

}  // namespace halvicor::testing
