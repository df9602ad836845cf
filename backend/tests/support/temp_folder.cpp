/*
 * Creates a unique temporary folder, redirects TMPDIR to it and undoes both on destruction; also
 * reads whole files into strings.
 */
#include "support/temp_folder.hpp"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace halvicor::testing {

TempFolder::TempFolder() {
  // mkdtemp replaces the X's in place, so the string must be writable.
  std::string pattern = (std::filesystem::temp_directory_path() / "halvicor-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  if (const char* old = std::getenv("TMPDIR")) previous_tmpdir_ = old;
  ::setenv("TMPDIR", path_.c_str(), 1);
}

TempFolder::~TempFolder() {
  if (previous_tmpdir_) {
    ::setenv("TMPDIR", previous_tmpdir_->c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
  std::error_code ec;
  // Gives back owner rights a test may have removed, without which the deletion could fail. The
  // error code keeps the destructor from throwing.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

std::string read_file(const std::filesystem::path& path) {
  // A file that cannot be opened yields an empty string, not an error.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace halvicor::testing
