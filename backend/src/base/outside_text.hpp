#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace halvicor {

// How much of a text from outside (a manifest's field, a server's answer, an
// address) a log line or a failure text quotes, in characters as shown.
inline constexpr std::size_t kShownOutsideTextLimit = 128;

// The text with every control character made visible, so that it can neither
// start a line of its own nor drive a terminal: line feed, carriage return and
// tab as \n, \r and \t; the other C0 controls and DEL as \x00 to \x1f and \x7f;
// the C1 controls as \u0080 to \u009f; each byte that is not part of a UTF-8
// character as \xNN. Everything else, backslashes included, stays as it is.
std::string escape_control_characters(std::string_view text);

// Whether escape_control_characters would change the text.
bool holds_control_characters(std::string_view text) noexcept;

// escape_control_characters, cut after `limit` characters of the escaped text
// (never inside an escape or a character) and then ended with "…".
std::string shown_outside_text(std::string_view text, std::size_t limit = kShownOutsideTextLimit);

}  // namespace halvicor
