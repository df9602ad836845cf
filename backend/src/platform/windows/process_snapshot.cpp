/*
 * Takes a snapshot of the running processes and, as a separate step, finds the full image path of
 * one of them. The listing fills in the id and the file name and leaves the path empty, so it
 * opens no process. A caller then passes an entry to the second step, which opens that process and
 * writes the path into the same entry, or none when it cannot be read.
 */
#include "platform/process_snapshot.hpp"

#include <windows.h>
// tlhelp32.h needs the declarations of windows.h first.
#include <tlhelp32.h>

#include <memory>
#include <type_traits>

#include "platform/windows/wide.hpp"

namespace halvicor::platform {
namespace {

struct HandleCloser {
  void operator()(HANDLE handle) const noexcept { ::CloseHandle(handle); }
};
using OwnedHandle = std::unique_ptr<std::remove_pointer_t<HANDLE>, HandleCloser>;

constexpr DWORD kImagePathCapacity = 32768;

std::optional<std::string> image_path(DWORD pid) {
  OwnedHandle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
  if (!process) return std::nullopt;
  std::wstring buffer(kImagePathCapacity, L'\0');
  DWORD length = kImagePathCapacity;
  if (!::QueryFullProcessImageNameW(process.get(), 0, buffer.data(), &length)) return std::nullopt;
  // On success `length` holds the characters written without the terminator, so this cuts the zero
  // padding off.
  buffer.resize(length);
  return narrow(buffer);
}

std::string exe_file_name(const PROCESSENTRY32W& entry) {
  // The view spans the whole array, so the search for the terminator cannot run past it.
  std::wstring_view name(entry.szExeFile, std::size(entry.szExeFile));
  return narrow(name.substr(0, name.find(L'\0')));
}

}  // namespace

Result<std::vector<SnapshotProcess>> list_running_processes() {
  using Reply = Result<std::vector<SnapshotProcess>>;
  HANDLE raw = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  // Failure is INVALID_HANDLE_VALUE here, not null, so it is tested before the owner, which would
  // take it for a real handle.
  if (raw == INVALID_HANDLE_VALUE) return Reply::failure(std::string(kSnapshotFailedText));
  OwnedHandle snapshot(raw);

  PROCESSENTRY32W entry{};
  // Process32FirstW fails unless the structure's size is set beforehand.
  entry.dwSize = sizeof(entry);
  if (!::Process32FirstW(snapshot.get(), &entry)) return Reply::failure(std::string(kSnapshotUnreadableText));

  std::vector<SnapshotProcess> processes;
  do {
    processes.push_back({entry.th32ProcessID, exe_file_name(entry), std::nullopt});
  } while (::Process32NextW(snapshot.get(), &entry));
  return processes;
}

void query_process(SnapshotProcess& process) {
  // Only named processes with an id are listed; the others need no query.
  if (!process.name.empty() && process.pid != 0) process.path = image_path(process.pid);
}

}  // namespace halvicor::platform
