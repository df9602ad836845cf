/*
 * Reads the fixed version numbers from a file's version resource, or nothing when it has none.
 */
#include "platform/file_version.hpp"

#include <windows.h>

#include <vector>

namespace halvicor::platform {

std::optional<FileVersion> read_file_version(const std::filesystem::path& path) {
  DWORD ignored = 0;
  const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &ignored);
  if (size == 0) return std::nullopt;
  std::vector<unsigned char> buffer(size, 0);
  if (!::GetFileVersionInfoW(path.c_str(), 0, size, buffer.data())) return std::nullopt;
  void* root = nullptr;
  UINT root_size = 0;
  if (!::VerQueryValueW(buffer.data(), L"\\", &root, &root_size) || root == nullptr) return std::nullopt;
  const auto* info = static_cast<const VS_FIXEDFILEINFO*>(root);
  return FileVersion{info->dwFileVersionMS, info->dwFileVersionLS};
}

}  // namespace halvicor::platform
