#pragma once

#include <filesystem>

#include "plugins/plugin_host.hpp"

namespace halvicor::plugins {

// "store|..." operations on key-value files in `folder` (the per-user folder
// named by the identity), plus "store|protect" and "store|unprotect" for texts
// kept with the user's data protection. Runs on the main thread only.
void register_store_plugin(PluginHost& host, std::filesystem::path folder);

}  // namespace halvicor::plugins
