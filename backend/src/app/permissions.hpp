#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/app_config.hpp"

namespace halvicor {

struct FacilityCall {
  std::string_view window;              // label of the calling window
  std::string_view origin;              // origin of the calling page, as the web engine reports it
  std::string_view facility;            // "window", "http", "opener", ...
  std::string_view operation;           // "minimize", "fetch", "open_url", ...
  std::optional<std::string_view> url;  // the address a scoped call reaches
};

// Why a call is refused, or nothing when it may run.
std::optional<std::string> refuse_facility_call(const PermissionTable& table, std::string_view trusted_origin,
                                                const FacilityCall& call);

// "*" matches any run of characters; everything else matches itself.
bool matches_scope_pattern(std::string_view pattern, std::string_view text);

}  // namespace halvicor
