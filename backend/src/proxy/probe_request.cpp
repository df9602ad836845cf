/*
 * Times one HTTPS request sent through a local SOCKS5 port with libcurl. send_probe_request builds
 * a fresh handle for each call, sets its options, performs the request and turns the steady-clock
 * difference into whole milliseconds. Failures of set-up and of transfer both come back as text in
 * the ProbeOutcome, without a time.
 */
#include "proxy/probe_request.hpp"

#include <curl/curl.h>
#include <fmt/format.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace halvicor::proxy {
namespace {

constexpr const char* kCheckAddress = "https://www.gstatic.com/generate_204";

// A variable that is set but empty counts as not set, so the default stays in force.
const char* setting(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

struct EasyCleanup {
  void operator()(CURL* easy) const noexcept { curl_easy_cleanup(easy); }
};

// libcurl treats a count other than the one it passed as a write error and aborts, so the full
// size is reported as taken.
std::size_t discard_body(char*, std::size_t size, std::size_t count, void*) noexcept { return size * count; }

ProbeOutcome failed(std::string text) { return {std::nullopt, std::move(text)}; }

// The library's own detail when it gave one, else its text for the code.
std::string describe(CURLcode code, const char* detail) {
  return *detail != '\0' ? std::string(detail) : std::string(curl_easy_strerror(code));
}

}  // namespace

std::uint64_t whole_milliseconds(std::chrono::nanoseconds elapsed) {
  // A negative time becomes 0, and division drops the fraction: 1,999,999 ns gives 1 ms.
  return static_cast<std::uint64_t>(std::max<std::int64_t>(0, elapsed.count()) / 1'000'000);
}

ProbeOutcome send_probe_request(std::uint16_t socks_port, std::chrono::nanoseconds limit) {
  static std::once_flag initialised;
  // Global set-up runs once per process, even when several probes start at the same time on
  // different threads.
  std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

  std::unique_ptr<CURL, EasyCleanup> easy(curl_easy_init());
  if (!easy) return failed("could not build the probe client: the HTTP library could not start a request");
  char detail[CURL_ERROR_SIZE] = {};

  auto proxy = fmt::format("socks5h://127.0.0.1:{}", socks_port);
  if (auto code = curl_easy_setopt(easy.get(), CURLOPT_PROXY, proxy.c_str()); code != CURLE_OK) {
    return failed(fmt::format("could not build the probe proxy: {}", curl_easy_strerror(code)));
  }
  // A time limit of 0 would mean none at all to the library.
  const auto limit_ms =
      std::clamp<std::int64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(limit).count(), 1, LONG_MAX);
  const char* address = setting("HALVICOR_MEASURE_URL");
  const char* authorities = setting("HALVICOR_MEASURE_CA_FILE");
  CURLcode code = CURLE_OK;
  // The first option that fails leaves its code in place and the later ones are skipped, so a
  // single check after the last call is enough.
  auto set = [&](CURLoption option, auto value) {
    if (code == CURLE_OK) code = curl_easy_setopt(easy.get(), option, value);
  };
  set(CURLOPT_ERRORBUFFER, detail);
  set(CURLOPT_URL, address != nullptr ? address : kCheckAddress);
  set(CURLOPT_NOPROXY, "");  // NO_PROXY in the environment must not route around the node
  set(CURLOPT_TIMEOUT_MS, static_cast<long>(limit_ms));
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_SSL_VERIFYPEER, 1L);
  set(CURLOPT_SSL_VERIFYHOST, 2L);
  set(CURLOPT_WRITEFUNCTION, discard_body);
  if (authorities != nullptr) set(CURLOPT_CAINFO, authorities);
  if (code != CURLE_OK) return failed(fmt::format("could not build the probe client: {}", describe(code, detail)));

  // The handle is new and has no open connection, so the time includes connecting through the
  // proxy and the TLS handshake.
  const auto start = std::chrono::steady_clock::now();
  code = curl_easy_perform(easy.get());
  const auto end = std::chrono::steady_clock::now();
  if (code != CURLE_OK) {
    long status = 0;
    // The status stays 0 when no answer arrived, which separates a real failure from a body cut
    // short.
    curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &status);
    // With the answer's head in, a failure while reading its body does not count.
    if (status == 0) return failed(code == CURLE_OPERATION_TIMEDOUT ? "timeout" : describe(code, detail));
  }
  return {whole_milliseconds(end - start), {}};
}

}  // namespace halvicor::proxy
