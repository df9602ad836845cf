#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace halvicor::platform {

// Appends `line` to the file at `path` with one write request (repeated only for
// a remainder), emptying the file first when it has reached `limit` bytes.
// The file is opened afresh for each call, shared with other programs, and never
// through a symbolic link or reparse point: the program runs elevated and the
// folder is writable by other users' programs. Failures are silently ignored.
void append_line_limited(const std::filesystem::path& path, std::string_view line, std::uint64_t limit) noexcept;

// Creates the file when missing (same opening rules), writing nothing.
void touch_file(const std::filesystem::path& path) noexcept;

// One write of `text` to standard error; failures ignored.
void write_stderr(std::string_view text) noexcept;

}  // namespace halvicor::platform
