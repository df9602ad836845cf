#pragma once

#include <nlohmann/json.hpp>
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

// The address a call of a scoped facility reaches, as the page wrote it (an
// address in another spelling, such as an upper-case scheme, matches no pattern).
std::optional<std::string> scoped_url(std::string_view facility, const nlohmann::json& args);

// "*" matches any run of characters; everything else matches itself.
bool matches_scope_pattern(std::string_view pattern, std::string_view text);

}  // namespace halvicor
