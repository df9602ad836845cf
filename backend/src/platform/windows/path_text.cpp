/*
 * Turns a path's native wide text into a narrow string.
 */
#include "platform/path_text.hpp"

#include "platform/windows/wide.hpp"

namespace halvicor::platform {

std::string path_text(const std::filesystem::path& path) { return narrow(path.native()); }

}  // namespace halvicor::platform
