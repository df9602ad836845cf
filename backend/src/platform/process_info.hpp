#pragma once

#include <cstdint>
#include <filesystem>

namespace halvicor::platform {

std::uint32_t current_process_id() noexcept;

// Full path of the running executable; empty when the system cannot tell.
std::filesystem::path current_executable_path();

// Process-wide settings every entry point makes before anything else runs:
// a closed standard-error pipe must not end the program.
void prepare_process() noexcept;

}  // namespace halvicor::platform
