#pragma once

#include <functional>
#include <map>
#include <mutex>

#include "platform/file_icon.hpp"

namespace halvicor::testing {

// Icons chosen by the test, by exact path; every other path has none. Counts
// the draws per path and can run a hook inside each draw.
class FakeIconSource final : public platform::IconSource {
 public:
  std::optional<platform::IconPixels> draw_file_icon(const std::string& path) override {
    std::function<void(const std::string&)> hook;
    std::optional<platform::IconPixels> pixels;
    {
      std::lock_guard lock(mutex_);
      ++draws_[path];
      hook = on_draw;
      if (auto found = icons.find(path); found != icons.end()) pixels = found->second;
    }
    if (hook) hook(path);
    return pixels;
  }

  int draws(const std::string& path) {
    std::lock_guard lock(mutex_);
    return draws_[path];
  }

  std::map<std::string, platform::IconPixels> icons;
  std::function<void(const std::string&)> on_draw;

 private:
  std::mutex mutex_;
  std::map<std::string, int> draws_;
};

// Every pixel the same blue, green, red and alpha bytes.
inline platform::IconPixels solid_icon(std::uint8_t blue, std::uint8_t green, std::uint8_t red, std::uint8_t alpha) {
  platform::IconPixels pixels{};
  for (std::size_t i = 0; i < pixels.size(); i += 4) {
    pixels[i] = blue;
    pixels[i + 1] = green;
    pixels[i + 2] = red;
    pixels[i + 3] = alpha;
  }
  return pixels;
}

}  // namespace halvicor::testing
