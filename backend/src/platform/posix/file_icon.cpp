/*
 * Supplies the process-wide icon source, one static object that has no icon for any file name.
 */
#include "platform/file_icon.hpp"

namespace halvicor::platform {
namespace {

class NoIcons final : public IconSource {
 public:
  std::optional<IconPixels> draw_file_icon(const std::string&) override { return std::nullopt; }
};

}  // namespace

IconSource& system_icon_source() {
  static NoIcons source;
  return source;
}

}  // namespace halvicor::platform
