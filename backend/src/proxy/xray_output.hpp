#pragma once

#include <memory>
#include <string_view>
#include <thread>

#include "platform/child_process.hpp"
#include "proxy/recent_lines.hpp"

namespace halvicor::proxy {

// The two threads that carry a core's standard output ("xray") and standard
// error ("xray!") into the log and the ring: each logs every non-blank line as
// "[{tag}] {line}" and keeps it, until its stream ends or fails. Released
// readers are waited for, so nothing of a core is logged after its holder let
// go of it.
class OutputReaders {
 public:
  OutputReaders() noexcept = default;
  OutputReaders(platform::PipeEnd output, platform::PipeEnd error, const std::shared_ptr<RecentLines>& ring);
  OutputReaders(OutputReaders&&) noexcept = default;
  OutputReaders& operator=(OutputReaders&& other) noexcept;
  OutputReaders(const OutputReaders&) = delete;
  OutputReaders& operator=(const OutputReaders&) = delete;
  ~OutputReaders() { join(); }

  // Waits until both have read their stream to its end: once the core has
  // ended, that is its last output.
  void join() noexcept;
  // Lets them run on by themselves (when the core's end cannot be known).
  void detach() noexcept;

 private:
  std::thread output_;
  std::thread error_;
};

}  // namespace halvicor::proxy
