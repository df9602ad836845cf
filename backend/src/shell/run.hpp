#pragma once

namespace halvicor::shell {

// The program: start-up in order, then the window event loop on the main
// thread until the program exits. Returns the exit code.
int run(int argc, char** argv);

}  // namespace halvicor::shell
