/*
 * Returns the path's own bytes, with no conversion or check.
 */
#include "platform/path_text.hpp"

namespace halvicor::platform {

std::string path_text(const std::filesystem::path& path) { return path.native(); }

}  // namespace halvicor::platform
