#include "proxy/xray_output.hpp"

#include <fmt/format.h>

#include <system_error>
#include <vector>

#include "app/guarded_thread.hpp"
#include "app/panic.hpp"
#include "app/utf8_text.hpp"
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
  ring.push(std::move(line));
}

void pump_xray_output(platform::PipeEnd pipe, std::string_view tag, std::shared_ptr<RecentLines> ring) {
  std::vector<char> buffer(kReadBuffer);
  std::string pending;
  for (;;) {
    auto count = pipe.read(buffer);
    if (!count.ok()) return;
    if (count.value() == 0) break;
    pending.append(buffer.data(), count.value());
    std::size_t start = 0;
    for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n', start)) {
      std::string_view line(pending.data() + start, end - start);
      if (line.ends_with('\r')) line.remove_suffix(1);
      keep_line(line, tag, *ring);
      start = end + 1;
    }
    pending.erase(0, start);
  }
  if (!pending.empty()) keep_line(pending, tag, *ring);
}

}  // namespace

void start_output_reader(platform::PipeEnd pipe, std::string_view tag, std::shared_ptr<RecentLines> ring) {
  try {
    start_guarded_thread([pipe = std::move(pipe), tag, ring = std::move(ring)]() mutable {
      pump_xray_output(std::move(pipe), tag, std::move(ring));
    }).detach();
  } catch (const std::system_error& e) {
    panic(fmt::format("could not start an xray output reader: {}", e.what()));
  }
}

}  // namespace halvicor::proxy
