/*
 * Fetches a file over HTTP into memory with one blocking libcurl transfer. The callbacks run
 * inside curl_easy_perform and record what they learn in a Transfer on the caller's stack: one
 * judges the status and the announced length of the final head, the other gathers the body up to
 * the limit. A callback that refuses makes curl end with its own general error, so
 * download_installer reads the flags in Transfer before curl's code to choose the failure text.
 */
#include "tunnel/installer_download.hpp"

#include <curl/curl.h>
#include <fmt/format.h>

#include <memory>
#include <mutex>
#include <string_view>

#include "base/product.gen.hpp"

namespace halvicor::tunnel {
namespace {

constexpr long kMaxRedirects = 10;
constexpr const char* kWebProtocols = "http,https";

struct EasyCleanup {
  void operator()(CURL* easy) const noexcept { curl_easy_cleanup(easy); }
};

// What the callbacks learn while the transfer runs.
struct Transfer {
  CURL* easy = nullptr;
  std::uint64_t max_bytes = 0;
  std::string body;
  bool location_seen = false;  // in the head being read
  bool head_received = false;  // the final response's head, after any redirects
  long status = 0;
  bool status_refused = false;
  bool too_large = false;
};

// Only `text` is folded to lower case, and only its ASCII letters, so `prefix` must be given in
// lower case.
bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// Returns false to stop the transfer.
bool on_head_line(Transfer& transfer, std::string_view line) {
  // A transfer that follows redirects delivers several heads. Each begins with a status line, and
  // clearing the flag here keeps one response's Location from counting for the next.
  if (line.starts_with("HTTP/")) {
    transfer.location_seen = false;
    return true;
  }
  if (starts_with_ignoring_case(line, "location:")) transfer.location_seen = true;
  // The empty line ends a head; the status is not judged before it, because a Location line may
  // still follow.
  if (line != "\r\n" && line != "\n") return true;

  long status = 0;
  curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
  bool interim = status < 200;
  // A 302 with a Location is followed by another head, so nothing is decided yet. A 302 without
  // one is the final response and is refused below as outside 200 to 299.
  bool followed_redirect = status >= 300 && status < 400 && transfer.location_seen;
  if (interim || followed_redirect) return true;

  transfer.head_received = true;
  transfer.status = status;
  if (status < 200 || status > 299) {
    transfer.status_refused = true;
    return false;
  }
  // The length stays at -1 when the server announces none; body_callback then enforces the limit
  // alone.
  curl_off_t announced = -1;
  curl_easy_getinfo(transfer.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
  if (announced > 0 && static_cast<std::uint64_t>(announced) > transfer.max_bytes) {
    transfer.too_large = true;
    return false;
  }
  return true;
}

std::size_t head_callback(char* data, std::size_t size, std::size_t count, void* context) noexcept {
  auto& transfer = *static_cast<Transfer*>(context);
  // Curl aborts the transfer when a callback reports fewer bytes than it was given, so 0 means
  // stop.
  return on_head_line(transfer, std::string_view(data, size * count)) ? size * count : 0;
}

std::size_t body_callback(char* data, std::size_t size, std::size_t count, void* context) noexcept {
  auto& transfer = *static_cast<Transfer*>(context);
  std::size_t length = size * count;
  // Exactly max_bytes is still accepted: with a limit of 100 and 90 bytes held, a piece of 10 fits
  // and one of 11 ends the transfer.
  if (transfer.body.size() + length > transfer.max_bytes) {
    transfer.too_large = true;
    return 0;
  }
  // An exception must not leave a noexcept function that curl's C code calls; it would end the
  // program.
  try {
    transfer.body.append(data, length);
  } catch (...) {
    return 0;  // out of memory: the transfer ends as interrupted
  }
  return length;
}

}  // namespace

Result<std::string> download_installer(const std::string& url, const DownloadLimits& limits) {
  using Reply = Result<std::string>;
  static std::once_flag initialised;
  std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

  std::unique_ptr<CURL, EasyCleanup> easy(curl_easy_init());
  if (!easy) return Reply::failure(curl_easy_strerror(CURLE_FAILED_INIT));

  Transfer transfer;
  transfer.easy = easy.get();
  transfer.max_bytes = limits.max_bytes;
  const auto user_agent = fmt::format("Kestrune/{}", kVersion);
  CURLcode code = CURLE_OK;
  // After the first option that fails the rest are skipped, so `code` keeps that error for the
  // single check below. curl_easy_setopt is variadic and reads numeric options as long, hence the
  // 1L values and the casts.
  auto set = [&](CURLoption option, auto value) {
    if (code == CURLE_OK) code = curl_easy_setopt(easy.get(), option, value);
  };
  set(CURLOPT_URL, url.c_str());
  set(CURLOPT_USERAGENT, user_agent.c_str());
  set(CURLOPT_PROTOCOLS_STR, kWebProtocols);
  set(CURLOPT_REDIR_PROTOCOLS_STR, kWebProtocols);
  set(CURLOPT_FOLLOWLOCATION, 1L);
  set(CURLOPT_MAXREDIRS, kMaxRedirects);
  set(CURLOPT_CONNECTTIMEOUT, static_cast<long>(limits.connect_time.count()));
  set(CURLOPT_TIMEOUT, static_cast<long>(limits.total_time.count()));
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_HEADERFUNCTION, head_callback);
  set(CURLOPT_HEADERDATA, &transfer);
  set(CURLOPT_WRITEFUNCTION, body_callback);
  set(CURLOPT_WRITEDATA, &transfer);
  if (code != CURLE_OK) return Reply::failure(curl_easy_strerror(code));

  code = curl_easy_perform(easy.get());
  // The order matters: a transfer stopped by a callback also leaves an error in `code`, so the
  // flags come first. The missing head is tested before the timeout, so a timeout during
  // connecting reads as an unreachable server.
  if (transfer.status_refused) return Reply::failure(fmt::format("download failed ({})", transfer.status));
  if (transfer.too_large) {
    return Reply::failure(fmt::format("the installer is larger than {} bytes", limits.max_bytes));
  }
  if (!transfer.head_received) return Reply::failure("could not reach the download server");
  if (code == CURLE_OPERATION_TIMEDOUT) {
    return Reply::failure(fmt::format("the download took longer than {} seconds", limits.total_time.count()));
  }
  if (code != CURLE_OK) return Reply::failure("the download was interrupted");
  // A member is not moved implicitly on return; without the move the whole body would be copied.
  return std::move(transfer.body);
}

}  // namespace halvicor::tunnel
