#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace halvicor::platform {

// Starts a program with administrator rights and waits, without a time limit,
// for it to end: its exit code, or -1 when it could not be started (the user
// declined the prompt, for one) or its exit code could not be read.
//
// Linux has no elevation prompt: the program runs directly as a child, and a
// file the system will not execute by its format is run by /bin/sh, as execvp
// does.
std::int32_t run_elevated(const std::filesystem::path& program, const std::vector<std::string>& arguments, bool show);

// The parameter text handed to the shell: each argument after one blank; an
// empty one as two double quotes; one with a blank, tab or double quote inside
// double quotes with every backslash doubled and every double quote escaped.
std::string elevated_parameter_text(const std::vector<std::string>& arguments);

}  // namespace halvicor::platform
