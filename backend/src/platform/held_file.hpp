#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace halvicor::platform {

// A file this program has just created and keeps open, so that what it checks
// is what it later runs: nobody can swap the contents in between. Whatever had
// the file's name before (a file, a link) is removed first and never followed.
class HeldFile {
 public:
  HeldFile() noexcept = default;
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;
  HeldFile(HeldFile&& other) noexcept;
  HeldFile& operator=(HeldFile&& other) noexcept;
  ~HeldFile() { close(); }

  // Fails with the system's description of the failed step.
  static Result<HeldFile> create_new(const std::filesystem::path& path, std::string_view contents);

  [[nodiscard]] const std::filesystem::path& path() const noexcept { return path_; }
  // A name by which another program reaches exactly the held file: on Windows
  // the file's own path, which the held handle keeps from being changed,
  // replaced or deleted; on Linux the holder's descriptor under /proc, which
  // stays with the file even if its directory entry is replaced.
  [[nodiscard]] std::filesystem::path held_path() const;
  // The handle (Windows) or descriptor (POSIX), still owned by this object.
  [[nodiscard]] std::intptr_t native() const noexcept { return native_; }
  // The whole file as the held handle reads it, from its first byte: a check
  // of these bytes is a check of what will run. Fails with the system's
  // description.
  [[nodiscard]] Result<std::string> read_all() const;

  // Deletes the file if its name still leads to it, then lets it go. Failures
  // are ignored.
  void remove() noexcept;

 private:
  void close() noexcept;

  static constexpr std::intptr_t kNone = -1;
  std::filesystem::path path_;
  std::intptr_t native_ = kNone;
};

}  // namespace halvicor::platform
