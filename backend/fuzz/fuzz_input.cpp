/*
 * Prints the broken rule by explicit length, as a view needs no terminator, then aborts.
 */
#include "fuzz_input.hpp"

#include <cstdio>
#include <cstdlib>

namespace halvicor::fuzz {

void fail(std::string_view what) noexcept {
  std::fprintf(stderr, "fuzz target: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

}  // namespace halvicor::fuzz
