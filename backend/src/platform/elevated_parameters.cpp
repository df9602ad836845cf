/*
 * Joins the arguments into one text, with a space before each; an empty argument, or one holding a
 * space, tab or quote, is quoted, so `a b` becomes `"a b"`.
 */
#include "platform/run_elevated.hpp"

namespace halvicor::platform {

std::string elevated_parameter_text(const std::vector<std::string>& arguments) {
  std::string text;
  for (const auto& argument : arguments) {
    text += ' ';
    if (argument.empty()) {
      text += "\"\"";
    } else if (argument.find_first_of(" \t\"") == std::string::npos) {
      text += argument;
    } else {
      text += '"';
      for (char c : argument) {
        if (c == '\\' || c == '"') text += '\\';
        text += c;
      }
      text += '"';
    }
  }
  return text;
}

}  // namespace halvicor::platform
