#pragma once

#include "app/app_config.hpp"
#include "app/command_context.hpp"
#include "facilities/facility_host.hpp"
#include "facilities/http_client.hpp"

namespace halvicor::facilities {

// "http|fetch" {rid, method, url, headers: [[name, value]...], body?} answers
// {status, url, headers, body (Base64)}; "http|fetch_cancel" {rid} ends a
// running fetch with "request cancelled". The body is {"text": ...},
// {"base64": ...} or {"multipart": [{name, text} | {name, filename,
// contentType, base64}]}. Requests run on the blocking pool; headers and
// bodies are never logged.
void register_http_facility(FacilityHost& host, CommandContext& ctx, const PermissionTable& permissions,
                            HttpOptions options);

// Options for the program: a test CA is trusted only in builds with test hooks.
HttpOptions default_http_options();

}  // namespace halvicor::facilities
