#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "platform/child_process.hpp"

namespace halvicor::testing {

// The program of child/test_child.cpp, built beside the test program.
std::filesystem::path test_child();

// Everything the pipe end gives until its end; fails the test on a read error.
std::string read_to_end(platform::PipeEnd& end);

// The key=value lines of the child's "report".
std::map<std::string, std::string> parse_report(const std::string& text);

}  // namespace halvicor::testing
