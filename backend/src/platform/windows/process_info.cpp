/*
 * Answers questions about the running process; its preparation step does nothing on Windows.
 */
#include "platform/process_info.hpp"

#include <windows.h>

#include <vector>

namespace halvicor::platform {

std::uint32_t current_process_id() noexcept { return ::GetCurrentProcessId(); }

std::filesystem::path current_executable_path() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    // A length equal to the buffer size means the path was cut, so the buffer doubles, from 260 to
    // 520, and the call repeats.
    if (length < buffer.size()) return std::filesystem::path(std::wstring(buffer.data(), length));
    buffer.resize(buffer.size() * 2);
  }
}

void prepare_process() noexcept {}

}  // namespace halvicor::platform
