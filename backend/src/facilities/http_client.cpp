/*
 * Runs one HTTP request through libcurl and follows its redirects by hand. perform_http checks the
 * scope, lets perform_once do a single hop with a fresh handle, and rewrites its own copy of the
 * request for the next hop until an answer is no redirect or something fails. During a hop libcurl
 * calls on_header, on_body and on_progress on the calling thread; they share one Transfer, which
 * collects the response and records an answer that is too large. The call blocks until the end, so
 * another thread has to set the cancel flag.
 */
#include "facilities/http_client.hpp"

#include <curl/curl.h>
#include <fmt/format.h>

#include <algorithm>
#include <memory>

#include "facilities/outside_address.hpp"

namespace halvicor::facilities {
namespace {

struct CurlDeleter {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
  void operator()(curl_mime* mime) const { curl_mime_free(mime); }
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
template <class T>
using CurlPtr = std::unique_ptr<T, CurlDeleter>;

bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// State of one hop, reached by the callbacks through their user pointer. It borrows the request
// and the flag, so both must outlive curl_easy_perform.
struct Transfer {
  const std::atomic<bool>* cancelled;
  std::size_t max_body;
  const HttpRequest* request;
  CURL* curl = nullptr;
  bool too_large = false;
  bool body_watched = false;  // the answer is the final 2xx one, and the caller is told of its body
  HttpResponse response;
};

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  std::size_t bytes = size * count;
  // A count other than the one offered makes libcurl stop with a write error; too_large lets
  // perform_once report the real reason. With a limit of 10 and 8 bytes held, a piece of 2 passes
  // and one of 3 ends the hop.
  if (transfer->response.body.size() + bytes > transfer->max_body) {
    transfer->too_large = true;
    return 0;
  }
  transfer->response.body.append(data, bytes);
  if (transfer->body_watched && transfer->request->on_body_piece) transfer->request->on_body_piece(bytes);
  return bytes;
}

// The length the body will have as it is handed over: none when the server
// announced none, or announced that of a compressed form.
std::optional<std::uint64_t> announced_length(const Transfer& transfer) {
  for (const auto& [name, value] : transfer.response.headers) {
    if (same_name(name, "Content-Encoding") && !same_name(value, "identity")) return std::nullopt;
  }
  curl_off_t length = -1;
  curl_easy_getinfo(transfer.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  if (length < 0) return std::nullopt;
  return static_cast<std::uint64_t>(length);
}

// At the end of a head: a 2xx answer is the final one, whose body the caller
// may watch. False ends the transfer: the body it announces is over the limit.
bool on_head_end(Transfer& transfer) {
  if (auto length = announced_length(transfer); length && *length > transfer.max_body) {
    transfer.too_large = true;
    return false;
  }
  long status = 0;
  curl_easy_getinfo(transfer.curl, CURLINFO_RESPONSE_CODE, &status);
  if (status < 200 || status > 299 || !transfer.request->on_body_start) return true;
  transfer.body_watched = true;
  transfer.request->on_body_start(announced_length(transfer));
  return true;
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {
    transfer->response.headers.clear();  // an interim answer (100 Continue) came first
  } else if (line == "\r\n" || line == "\n") {
    if (!on_head_end(*transfer)) return 0;
  } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
    auto trim = [](std::string_view s) {
      while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
      while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ')) s.remove_suffix(1);
      return std::string(s);
    };
    transfer->response.headers.emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
  }
  return size * count;
}

// A non-zero return makes libcurl end the hop with CURLE_ABORTED_BY_CALLBACK, which perform_once
// reports as cancelled. libcurl calls this while it waits too, so a silent server does not block
// cancelling.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Transfer*>(user)->cancelled->load() ? 1 : 0;
}

void drop_header(HeaderList& headers, std::string_view name) {
  std::erase_if(headers, [&](const auto& header) { return same_name(header.first, name); });
}

using Clock = std::chrono::steady_clock;

std::string took_too_long(const HttpRequest& request, const HttpOptions& options) {
  return fmt::format("the answer from {} took longer than {} seconds", address_for_log(request.url),
                     options.overall_timeout.count());
}

// One hop: the request as it stands, without following a redirect, ended at `deadline`.
Result<HttpResponse> perform_once(const HttpRequest& request, const std::atomic<bool>& cancelled,
                                  const HttpOptions& options, Clock::time_point deadline, std::string& redirect_to) {
  using std::chrono::duration_cast;
  using std::chrono::milliseconds;
  // Rounded down to whole milliseconds; zero must stop here, since libcurl takes a timeout of 0 as
  // no limit.
  const auto remaining = duration_cast<milliseconds>(deadline - Clock::now()).count();
  if (remaining <= 0) return Result<HttpResponse>::failure(took_too_long(request, options));
  CurlPtr<CURL> curl(curl_easy_init());
  if (!curl) return Result<HttpResponse>::failure("could not start an HTTP request");
  CURL* c = curl.get();
  Transfer transfer{&cancelled, options.max_body_bytes, &request, c, false, false, {}};
  curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  // perform_http must see each target first, to check its scope and drop credentials.
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (options.extra_ca_file) curl_easy_setopt(c, CURLOPT_CAINFO, options.extra_ca_file->c_str());
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connect_timeout.count()));
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>(options.stall_timeout.count()));
  // Only what is left of the shared deadline: with 30 seconds in all and 12 spent on earlier hops,
  // this one gets 18.
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(remaining));
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &transfer);
  // The progress callback, and with it cancelling, works only while this is 0.
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);
  curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");

  CurlPtr<curl_slist> headers;
  for (const auto& [name, value] : request.headers) {
    // "Name;" is libcurl's way to send a header with an empty value.
    auto line = value.empty() ? name + ";" : name + ": " + value;
    // Appending returns the head of the list, so ownership is released first; resetting to the
    // same pointer would otherwise free the list in use.
    headers.reset(curl_slist_append(headers.release(), line.c_str()));
  }
  // A name with no value removes the header libcurl might add itself, so a large body is sent
  // without waiting for 100 Continue.
  headers.reset(curl_slist_append(headers.release(), "Expect:"));
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());

  CurlPtr<curl_mime> mime;
  if (!request.multipart.empty()) {
    mime.reset(curl_mime_init(c));
    for (const auto& field : request.multipart) {
      curl_mimepart* part = curl_mime_addpart(mime.get());
      curl_mime_name(part, field.name.c_str());
      curl_mime_data(part, field.data.data(), field.data.size());
      if (field.filename) curl_mime_filename(part, field.filename->c_str());
      if (!field.content_type.empty()) curl_mime_type(part, field.content_type.c_str());
    }
    curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());
  } else if (request.body) {
    // libcurl keeps the body pointer rather than a copy, so the body must stay unchanged until the
    // hop ends; the explicit size lets it contain zero bytes.
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body->data());
  }
  if (request.method == "HEAD") {
    // Naming HEAD as a custom request would leave libcurl waiting for a body that never comes.
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
  } else if (request.method != "GET" || request.body || !request.multipart.empty()) {
    // This changes only the verb sent. A GET with a body needs it too, as setting the body has
    // turned the request into a POST.
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }

  CURLcode code = curl_easy_perform(c);
  if (code == CURLE_ABORTED_BY_CALLBACK) return Result<HttpResponse>::failure("request cancelled");
  if (transfer.too_large) {
    return Result<HttpResponse>::failure(fmt::format("the answer from {} is larger than {} bytes",
                                                     address_for_log(request.url), options.max_body_bytes));
  }
  // libcurl's own clock starts a moment after ours, so its limit may end the
  // hop just before the deadline; a stall ends it well before.
  if (code == CURLE_OPERATION_TIMEDOUT && Clock::now() + std::chrono::milliseconds(100) >= deadline) {
    // With 80 ms left this counts as the deadline; with 5 seconds left it is a connect or stall
    // timeout and gets the general text below.
    return Result<HttpResponse>::failure(took_too_long(request, options));
  }
  if (code != CURLE_OK) {
    return Result<HttpResponse>::failure(
        fmt::format("request to {} failed: {}", address_for_log(request.url), curl_easy_strerror(code)));
  }
  // An HTTP error such as 404 is still a successful Result; a failure means that no complete
  // answer arrived.
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &transfer.response.status);
  transfer.response.url = request.url;
  char* location = nullptr;
  curl_easy_getinfo(c, CURLINFO_REDIRECT_URL, &location);
  // The string belongs to the handle, which is freed on return, so it is copied.
  redirect_to = location != nullptr ? location : "";
  return std::move(transfer.response);
}

bool is_redirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

std::string url_origin(const std::string& url) {
  CurlPtr<CURLU> parsed(curl_url());
  if (curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return {};
  char* scheme = nullptr;
  char* host = nullptr;
  char* port = nullptr;
  curl_url_get(parsed.get(), CURLUPART_SCHEME, &scheme, 0);
  curl_url_get(parsed.get(), CURLUPART_HOST, &host, 0);
  // An https address without a port gets 443 here and so equals one that spells the port out.
  curl_url_get(parsed.get(), CURLUPART_PORT, &port, CURLU_DEFAULT_PORT);
  std::string origin = fmt::format("{}://{}:{}", scheme ? scheme : "", host ? host : "", port ? port : "");
  curl_free(scheme);
  curl_free(host);
  curl_free(port);
  return origin;
}

Result<HttpResponse> perform_http(HttpRequest request, const std::atomic<bool>& cancelled, const UrlScope& in_scope,
                                  const HttpOptions& options) {
  const auto deadline = Clock::now() + options.overall_timeout;
  for (int hop = 0;; ++hop) {
    if (!in_scope(request.url)) {
      return Result<HttpResponse>::failure(
          fmt::format("{} is outside the allowed scope", address_for_log(request.url)));
    }
    std::string redirect_to;
    auto answer = perform_once(request, cancelled, options, deadline, redirect_to);
    if (!answer.ok() || !is_redirect(answer.value().status) || redirect_to.empty()) return answer;
    // hop counts from 0: with a limit of 10, the eleventh request may answer but not redirect
    // again.
    if (hop >= options.max_redirects) {
      return Result<HttpResponse>::failure(fmt::format("too many redirects from {}", address_for_log(request.url)));
    }
    long status = answer.value().status;
    // Scheme and port count too, so moving from http to https on one host also drops them. They
    // are gone from the request itself and do not return on a later hop.
    if (url_origin(redirect_to) != url_origin(request.url)) {
      drop_header(request.headers, "Authorization");
      drop_header(request.headers, "Cookie");
    }
    // As browsers do: 303 always, and 301/302 after a POST, continue as GET without a body.
    if ((status == 303 && request.method != "HEAD") || ((status == 301 || status == 302) && request.method == "POST")) {
      // 307 and 308 keep method and body, as does a 301 after PUT. The body headers go with the
      // body, or they would describe one that is not sent.
      request.method = "GET";
      request.body.reset();
      request.multipart.clear();
      drop_header(request.headers, "Content-Type");
      drop_header(request.headers, "Content-Length");
    }
    request.url = redirect_to;
  }
}

}  // namespace halvicor::facilities
