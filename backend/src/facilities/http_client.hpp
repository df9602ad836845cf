#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/result.hpp"

namespace halvicor::facilities {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct MultipartField {
  std::string name;
  std::string data;                     // the text, or the file's bytes
  std::optional<std::string> filename;  // present for a file
  std::string content_type;             // for a file; empty lets the client choose
};

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  HeaderList headers;
  std::optional<std::string> body;        // raw bytes
  std::vector<MultipartField> multipart;  // non-empty: the body is a multipart form
  // Told of the final answer's body as it arrives, for a 2xx answer only: once
  // its head is in, with the length the server announced (none when it gave
  // none, or only that of a compressed form), then each piece as it comes.
  std::function<void(std::optional<std::uint64_t> length)> on_body_start;
  std::function<void(std::size_t bytes)> on_body_piece;
};

struct HttpResponse {
  long status = 0;
  std::string url;  // the address that answered, after redirects
  HeaderList headers;
  std::string body;
};

struct HttpOptions {
  std::chrono::milliseconds connect_timeout{15000};
  // A stalled transfer (under 1 byte/s for this long) is ended.
  std::chrono::seconds stall_timeout{60};
  // The whole request, redirects included, ends after this long even while
  // bytes keep coming: a server that sends a trickle just above the stall
  // limit must not hold the caller for ever. Callers that download large
  // files set their own, shorter bound.
  std::chrono::seconds overall_timeout = std::chrono::hours(24);
  std::size_t max_body_bytes = 64U * 1024 * 1024;
  int max_redirects = 10;
  std::optional<std::string> extra_ca_file;  // test builds only: trust a test CA as well
};

// Whether the client may go to an address (first request and every redirect).
using UrlScope = std::function<bool(const std::string& url)>;

// Performs one request with TLS verification on. Redirects are followed here,
// one hop at a time: each target must be inside the scope, and credentials
// (Authorization, Cookie) are never carried to another origin. An answer that
// announces a length over `max_body_bytes` is refused before its body is read.
// Error texts show addresses without user part, query or fragment.
Result<HttpResponse> perform_http(HttpRequest request, const std::atomic<bool>& cancelled, const UrlScope& in_scope,
                                  const HttpOptions& options);

// "scheme://host:port" with the default port made explicit; empty when the
// address does not parse.
std::string url_origin(const std::string& url);

}  // namespace halvicor::facilities
