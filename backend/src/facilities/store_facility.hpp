#pragma once

#include <filesystem>

#include "facilities/facility_host.hpp"

namespace halvicor::facilities {

// "store|..." operations on key-value files in `folder` (the per-user folder
// named by the identity), plus "store|protect" and "store|unprotect" for texts
// kept with the user's data protection. Runs on the main thread only.
void register_store_facility(FacilityHost& host, std::filesystem::path folder);

}  // namespace halvicor::facilities
