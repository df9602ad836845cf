/*
 * Carries the two output streams of a core into the log and the ring of recent lines. One thread
 * per stream blocks on its pipe, cuts what arrives into lines and passes each on until the stream
 * ends or fails. Both threads share the ring, while each owns its pipe. Since a std::thread must
 * not be destroyed or overwritten while joinable, the holder always joins or detaches the readers
 * first.
 */
#include "proxy/xray_output.hpp"

#include <fmt/format.h>

#include <system_error>
#include <vector>

#include "app/guarded_thread.hpp"
#include "app/panic.hpp"
#include "base/utf8_text.hpp"
#include "log/core_log.hpp"

namespace halvicor::proxy {
namespace {

constexpr std::size_t kReadBuffer = 8192;

void keep_line(std::string_view raw, std::string_view tag, RecentLines& ring) {
  // A line that is not UTF-8 is kept with replacement characters rather than
  // ending the reader: a reader that stopped would leave the core writing into
  // a closed pipe.
  auto line = utf8_lossy(raw);
  if (trim_unicode(line).empty()) return;
  append_core_log(fmt::format("[{}] {}", tag, line));
  // The push comes last because it moves the line away.
  ring.push(std::move(line));
}

void pump_xray_output(platform::PipeEnd pipe, std::string_view tag, std::shared_ptr<RecentLines> ring) {
  std::vector<char> buffer(kReadBuffer);
  // Holds the unfinished line between reads: "ab" followed by "c\n" is kept as the one line "abc".
  std::string pending;
  for (;;) {
    auto count = pipe.read(buffer);
    if (!count.ok()) return;
    // A count of zero is the end of the stream and leads to the last line below, while a failed
    // read above returns at once.
    if (count.value() == 0) break;
    pending.append(buffer.data(), count.value());
    std::size_t start = 0;
    for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n', start)) {
      std::string_view line(pending.data() + start, end - start);
      // Strips the CR of a CRLF line end, so it reaches neither the log nor the ring.
      if (line.ends_with('\r')) line.remove_suffix(1);
      keep_line(line, tag, *ring);
      start = end + 1;
    }
    // Only complete lines are removed, once per read; `line` points into this buffer, so it must
    // not change inside the loop.
    pending.erase(0, start);
  }
  // The last output may lack a line break and would otherwise be lost.
  if (!pending.empty()) keep_line(pending, tag, *ring);
}

std::thread start_reader(platform::PipeEnd pipe, std::string_view tag, std::shared_ptr<RecentLines> ring) {
  try {
    // The lambda is mutable because it moves the pipe and the ring out of its captures.
    return start_guarded_thread([pipe = std::move(pipe), tag, ring = std::move(ring)]() mutable {
      pump_xray_output(std::move(pipe), tag, std::move(ring));
    });
  } catch (const std::system_error& e) {
    panic(fmt::format("could not start an xray output reader: {}", e.what()));
  }
}

void join_thread(std::thread& thread) noexcept {
  if (thread.joinable()) thread.join();
}

}  // namespace

OutputReaders::OutputReaders(platform::PipeEnd output, platform::PipeEnd error,
                             const std::shared_ptr<RecentLines>& ring)
    : output_(start_reader(std::move(output), "xray", ring)) {
  try {
    error_ = start_reader(std::move(error), "xray!", ring);
  } catch (...) {
    // The core still runs: waiting for its output here could last for ever.
    output_.detach();
    throw;
  }
}

OutputReaders& OutputReaders::operator=(OutputReaders&& other) noexcept {
  if (this != &other) {
    // The old threads must be finished first, as assigning to a joinable std::thread terminates
    // the program.
    join();
    output_ = std::move(other.output_);
    error_ = std::move(other.error_);
  }
  return *this;
}

void OutputReaders::join() noexcept {
  join_thread(output_);
  join_thread(error_);
}

void OutputReaders::detach() noexcept {
  // A reader that was never started, was moved from or has been joined is not joinable, and
  // detaching it would throw.
  if (output_.joinable()) output_.detach();
  if (error_.joinable()) error_.detach();
}

}  // namespace halvicor::proxy
