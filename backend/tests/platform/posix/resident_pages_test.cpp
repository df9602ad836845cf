#include "platform/resident_pages.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "support/temp_folder.hpp"

namespace halvicor::platform {
namespace {

// The resident size of the mapping that starts at `start`, from the kernel's own account.
long resident_kib(const void* start) {
  std::ifstream maps("/proc/self/smaps");
  char header[32];
  std::snprintf(header, sizeof header, "%lx-", reinterpret_cast<unsigned long>(start));
  bool inside = false;
  for (std::string line; std::getline(maps, line);) {
    if (line.rfind(header, 0) == 0) inside = true;
    if (inside && line.rfind("Rss:", 0) == 0) return std::stol(line.substr(4));
  }
  return -1;
}

// A read-only file mapping, as the program's embedded files are, with every
// page read once.
class MappedFile : public ::testing::Test {
 protected:
  void SetUp() override {
    page_ = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const auto path = folder_.path() / "resources";
    for (std::size_t i = 0; i < kPages * page_; ++i) contents_.push_back(static_cast<char>('a' + i % 26));
    std::ofstream(path, std::ios::binary) << contents_;
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(file, 0);
    data_ = static_cast<const char*>(::mmap(nullptr, contents_.size(), PROT_READ, MAP_PRIVATE, file, 0));
    ::close(file);
    ASSERT_NE(data_, MAP_FAILED);
    ASSERT_EQ(std::string(data_, contents_.size()), contents_);
  }
  void TearDown() override { ::munmap(const_cast<char*>(data_), contents_.size()); }

  static constexpr std::size_t kPages = 8;
  testing::TempFolder folder_;
  std::size_t page_ = 0;
  std::string contents_;
  const char* data_ = nullptr;
};

TEST_F(MappedFile, PagesWhollyInsideTheRangeGoAndTheirBytesComeBackOnTheNextRead) {
  const long page_kib = static_cast<long>(page_ / 1024);
  ASSERT_EQ(resident_kib(data_), static_cast<long>(kPages) * page_kib);
  // From the middle of the first page to the middle of the last: the six
  // whole pages between them go, the two pages shared with the edges stay.
  release_resident_pages(data_ + page_ / 2, (kPages - 1) * page_);
  EXPECT_EQ(resident_kib(data_), 2 * page_kib);
  EXPECT_EQ(std::string(data_, contents_.size()), contents_);
}

TEST_F(MappedFile, ARangeWithinOnePageKeepsIt) {
  release_resident_pages(data_ + 1, page_ - 2);
  EXPECT_EQ(resident_kib(data_), static_cast<long>(kPages * page_ / 1024));
}

}  // namespace
}  // namespace halvicor::platform
