/*
 * Joins a program path and its arguments into one command line, quoting an argument just when
 * splitting would otherwise change it.
 */
#include "platform/windows_command_line.hpp"

namespace halvicor::platform {
namespace {

void append_quoted(std::string& line, std::string_view argument) {
  // An empty argument needs quotes too, or it would vanish between the spaces.
  bool plain = !argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string_view::npos;
  if (plain) {
    line += argument;
    return;
  }
  line += '"';
  std::size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count only before a quote: double them there, and escape the quote.
    if (c == '"')
      line.append(backslashes * 2 + 1, '\\');
    else
      line.append(backslashes, '\\');
    backslashes = 0;
    line += c;
  }
  // Trailing backslashes stand before the closing quote, so they are doubled to keep it a
  // delimiter: `a b\` becomes `"a b\\"`.
  line.append(backslashes * 2, '\\');
  line += '"';
}

}  // namespace

std::string windows_command_line(std::string_view program, const std::vector<std::string>& arguments) {
  std::string line = "\"";
  line += program;
  line += '"';
  for (const auto& argument : arguments) {
    line += ' ';
    append_quoted(line, argument);
  }
  return line;
}

}  // namespace halvicor::platform
