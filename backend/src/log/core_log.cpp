/*
 * Formats log entries and sends each to two places: the size-limited log file and standard error.
 * Both copies get their text from entry_text(), so they are escaped alike, but only the file's
 * copy carries the time and process id. The two outputs are tried separately, so losing one does
 * not stop the other.
 */
#include "log/core_log.hpp"

#include <fmt/format.h>

#include "base/outside_text.hpp"
#include "base/product.gen.hpp"
#include "platform/log_file.hpp"
#include "platform/process_info.hpp"
#include "platform/temp_dir.hpp"

namespace halvicor {
namespace {

struct CivilDate {
  std::int64_t year;
  unsigned month;
  unsigned day;
};

// Days since 1970-01-01 to the proleptic Gregorian date, over 400-year eras
// counted from 0000-03-01.
CivilDate civil_from_days(std::int64_t days) {
  // Moves day 0 from 1970-01-01 to 0000-03-01. Starting years in March puts the leap day last, so
  // it shifts no month. Day 0 becomes 719468: era 4, day_of_era 135080, year_of_era 369,
  // day_of_year 306, month_index 10, which gives 1 January 1970.
  days += 719468;
  // Division truncates toward zero, so negative days are shifted first to round down: -1 falls in
  // era -1, not 0.
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const auto day_of_era = static_cast<std::uint64_t>(days - era * 146097);
  // Takes out the leap days passed so far, so that dividing by 365 gives a year from 0 to 399.
  const std::uint64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const std::uint64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const std::uint64_t month_index = (5 * day_of_year + 2) / 153;
  const auto day = static_cast<unsigned>(day_of_year - (153 * month_index + 2) / 5 + 1);
  const auto month = static_cast<unsigned>(month_index < 10 ? month_index + 3 : month_index - 9);
  // January and February close a year that began in March, so they belong to the next calendar
  // year.
  const std::int64_t year = static_cast<std::int64_t>(year_of_era) + era * 400 + (month <= 2 ? 1 : 0);
  return {year, month, day};
}

// The message, and the detail on a line of its own, as an entry writes them.
std::string entry_text(std::string_view message, std::string_view detail) {
  auto text = escape_control_characters(message);
  if (!detail.empty()) {
    // Added after escaping, so this is the one real line break inside an entry.
    text += '\n';
    text += escape_control_characters(detail);
  }
  return text;
}

}  // namespace

std::filesystem::path core_log_path() { return platform::temp_directory() / kLogFileName; }

std::string format_log_timestamp(std::chrono::system_clock::time_point when) {
  using namespace std::chrono;
  auto since_epoch = duration_cast<nanoseconds>(when.time_since_epoch());
  // Keeps the divisions and remainders below from going negative.
  if (since_epoch.count() < 0) since_epoch = nanoseconds::zero();
  const auto total_seconds = duration_cast<seconds>(since_epoch).count();
  // Cut, not rounded: 999,999,999 ns gives 999, so the seconds never need a carry.
  const auto millis = (since_epoch.count() % 1'000'000'000) / 1'000'000;
  const auto days = total_seconds / 86400;
  const auto second_of_day = total_seconds % 86400;
  const auto date = civil_from_days(days);
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", date.year, date.month, date.day,
                     second_of_day / 3600, (second_of_day / 60) % 60, second_of_day % 60, millis);
}

std::string format_log_line(std::chrono::system_clock::time_point when, std::uint32_t pid, std::string_view message,
                            std::string_view detail) {
  return fmt::format("{} [{}] {}\n", format_log_timestamp(when), pid, entry_text(message, detail));
}

void append_core_log(std::string_view message) noexcept { append_core_log(message, {}); }

void append_core_log(std::string_view message, std::string_view detail) noexcept {
  // Formatting can throw, and an exception leaving a noexcept function would end the program.
  try {
    auto line = format_log_line(std::chrono::system_clock::now(), platform::current_process_id(), message, detail);
    platform::append_line_limited(core_log_path(), line, kLogSizeLimit);
  } catch (...) {
    // The line is lost from the file; the standard-error copy below still goes out.
  }
  try {
    platform::write_stderr(fmt::format("[{}] {}\n", kProductName, entry_text(message, detail)));
  } catch (...) {
  }
}

}  // namespace halvicor
