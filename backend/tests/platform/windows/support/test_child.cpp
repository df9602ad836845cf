/*
 * Locates the child program and decodes what it sends back, as raw pipe bytes or as key=value
 * lines.
 */
#include "support/test_child.hpp"

#include <gtest/gtest.h>

#include <array>

#include "platform/process_info.hpp"

namespace halvicor::testing {

std::filesystem::path test_child() {
  return platform::current_executable_path().parent_path() / L"halvicor_windows_test_child.exe";
}

std::string read_to_end(platform::PipeEnd& end) {
  std::string text;
  std::array<char, 4096> buffer{};
  for (;;) {
    auto count = end.read(buffer);
    // A read error fails the test but still returns the text gathered so far; a count of zero
    // marks the end of the pipe.
    if (!count.ok()) {
      ADD_FAILURE() << "read failed: " << count.error();
      return text;
    }
    if (count.value() == 0) return text;
    text.append(buffer.data(), count.value());
  }
}

std::map<std::string, std::string> parse_report(const std::string& text) {
  std::map<std::string, std::string> values;
  // Text after the last newline is ignored. A line splits at its first equals sign, so "a=b=c"
  // gives key "a" and value "b=c".
  for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    auto line = text.substr(start, end - start);
    auto equals = line.find('=');
    if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return values;
}

}  // namespace halvicor::testing
