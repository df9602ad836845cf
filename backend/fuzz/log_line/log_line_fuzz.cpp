// The log's entries on any message: each is one line that begins with our own
// time stamp and process id (the panic report's detail alone adds a second),
// holds no control character but its line feeds, and keeps a message that has
// none as it is. Quoted outside text is one line, cut to its limit.
#include <chrono>
#include <cstdint>
#include <string>

#include "base/outside_text.hpp"
#include "base/utf8_text.hpp"
#include "fuzz_input.hpp"
#include "log/core_log.hpp"

namespace {

using halvicor::fuzz::fail;

bool is_stamp(std::string_view text) {
  constexpr std::string_view kForm = "dddd-dd-ddTdd:dd:dd.dddZ";
  if (text.size() != kForm.size()) return false;
  for (std::size_t i = 0; i < kForm.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (kForm[i] == 'd' ? !digit : text[i] != kForm[i]) return false;
  }
  return true;
}

// Characters, as UTF-8 counts them; the text is known to be valid.
std::size_t characters(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < text.size(); pos += halvicor::decode_utf8_at(text, pos).length) ++count;
  return count;
}

void check_entry(std::string_view line, std::uint32_t pid, std::string_view message, std::string_view detail) {
  const auto head = " [" + std::to_string(pid) + "] ";
  if (!is_stamp(line.substr(0, 24)) || line.substr(24, head.size()) != head) fail("an entry without our stamp");
  if (!line.ends_with('\n')) fail("an entry without its line feed");
  auto text = line.substr(24 + head.size());
  text.remove_suffix(1);
  std::string_view first = text;
  if (!detail.empty()) {
    const auto split = text.find('\n');
    if (split == std::string_view::npos) fail("the detail is not on a line of its own");
    first = text.substr(0, split);
    if (halvicor::holds_control_characters(text.substr(split + 1))) fail("a control character in the detail");
  }
  if (halvicor::holds_control_characters(first)) fail("a control character in the message");
  if (!halvicor::holds_control_characters(message) && first != message) fail("a plain message was changed");
}

void check_shown(std::string_view text, std::size_t limit) {
  const auto shown = halvicor::shown_outside_text(text, limit);
  if (halvicor::holds_control_characters(shown)) fail("a control character in quoted text");
  const auto whole = halvicor::escape_control_characters(text);
  if (characters(whole) <= limit) {
    if (shown != whole) fail("quoted text cut within its limit");
    return;
  }
  constexpr std::string_view kEllipsis = "…";
  if (!shown.ends_with(kEllipsis)) fail("cut text without its ellipsis");
  const auto kept = std::string_view(shown).substr(0, shown.size() - kEllipsis.size());
  if (!whole.starts_with(kept) || characters(kept) > limit) fail("cut text is not the start of the text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  halvicor::fuzz::FuzzInput input(data, size);
  const auto when =
      std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
          std::chrono::nanoseconds(static_cast<std::int64_t>(input.u64() >> 2))));
  const std::uint32_t pid = input.u16();
  const std::size_t limit = input.byte();
  const auto detail = halvicor::fuzz::as_text(input.sized_bytes());
  const auto message = halvicor::fuzz::as_text(input.rest());

  check_entry(halvicor::format_log_line(when, pid, message), pid, message, {});
  check_entry(halvicor::format_log_line(when, pid, message, detail), pid, message, detail);
  check_shown(message, limit);
  return 0;
}
