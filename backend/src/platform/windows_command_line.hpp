#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace halvicor::platform {

// A Windows command line: the program path always in double quotes, then each
// argument quoted by the rules the C runtime uses to split a command line back
// into arguments. Portable so that the rules are tested everywhere.
std::string windows_command_line(std::string_view program, const std::vector<std::string>& arguments);

}  // namespace halvicor::platform
