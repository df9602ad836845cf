#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "base/result.hpp"

namespace halvicor::tunnel {

// Bounds of one installer download: the whole file is held in memory, and a
// server that stalls must not keep the command waiting for ever.
struct DownloadLimits {
  std::uint64_t max_bytes = 256ULL * 1024 * 1024;
  std::chrono::seconds connect_time{30};
  std::chrono::seconds total_time{600};
};

// GETs `url` (http or https only, redirects followed) with the program's user
// agent and gives the whole body. Fails with:
//   "could not reach the download server" when no final response head came,
//   "download failed ({status})" for a status outside 200 to 299,
//   "the download was interrupted" when the body could not be read to its end,
//   "the installer is larger than {max_bytes} bytes",
//   "the download took longer than {total_time} seconds" once the head was in,
// or the HTTP library's own description when it cannot make a client. Blocking.
Result<std::string> download_installer(const std::string& url, const DownloadLimits& limits = {});

}  // namespace halvicor::tunnel
