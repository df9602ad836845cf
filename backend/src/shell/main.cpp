/*
 * Hands the command line over and exits with run()'s result.
 */
#include "shell/run.hpp"

int main(int argc, char** argv) { return halvicor::shell::run(argc, argv); }
