#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace halvicor {

inline constexpr std::uint64_t kLogSizeLimit = 10ULL * 1024 * 1024;

// The temporary folder joined with the log file's name; computed afresh each time.
std::filesystem::path core_log_path();

// "YYYY-MM-DDTHH:MM:SS.mmmZ"; a time before 1970 counts as 1970-01-01T00:00:00.000Z.
std::string format_log_timestamp(std::chrono::system_clock::time_point when);

// "{timestamp} [{pid}] {message}\n", the message with its control characters
// escaped (escape_control_characters): messages quote text from outside (the
// page's lines, server answers, addresses, the core's output), and none of it
// may start a line that reads as one of ours or reach a terminal as a control.
// A non-empty `detail` follows on a line of its own, escaped alike: the one
// entry of two lines, the panic report's place and then its message.
std::string format_log_line(std::chrono::system_clock::time_point when, std::uint32_t pid, std::string_view message,
                            std::string_view detail = {});

// Appends one entry to the log file and copies the message, as written there,
// to standard error. Never fails and takes no lock: every thread of the back
// end calls it.
void append_core_log(std::string_view message) noexcept;

// The same with the detail on a second line (see format_log_line).
void append_core_log(std::string_view message, std::string_view detail) noexcept;

}  // namespace halvicor
