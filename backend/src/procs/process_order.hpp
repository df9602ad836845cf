#pragma once

#include <vector>

#include "procs/process_entry.hpp"

namespace halvicor::procs {

// Orders entries by lower-case name (entries with a path first among equal
// names, otherwise in the order given) and drops each entry that duplicates the
// last one kept: the same path, or, where either lacks a path, the same name,
// with ASCII letters compared without regard to case. Only neighbours are
// compared, so one executable whose entries are split by a same-named one from
// another folder stays listed twice.
std::vector<ProcessEntry> order_and_drop_duplicates(std::vector<ProcessEntry> entries);

}  // namespace halvicor::procs
