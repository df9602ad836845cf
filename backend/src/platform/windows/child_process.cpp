/*
 * Starts a child process with its three standard streams tied to pipes or the null device, then
 * serves the reads, writes, exit check, kill and wait that follow. ChildProcess::start makes one
 * StreamEnds per stream, hands the child's ends to CreateProcessW through an AttributeList and
 * moves the program's ends into input, output and error. Handles are kept as integers, with
 * kClosed and kNone marking an absent one. System failures carry the text of the last error, which
 * has to be read before another call replaces it.
 */
#include "platform/child_process.hpp"

#include <windows.h>

#include <memory>

#include "platform/system_error_text.hpp"
#include "platform/windows/wide.hpp"
#include "platform/windows_command_line.hpp"

namespace halvicor::platform {
namespace {

template <class T>
Result<T> last_error() {
  return Result<T>::failure(last_system_error_text());
}

HANDLE handle_of(const PipeEnd& end) { return reinterpret_cast<HANDLE>(end.native()); }

// The child's end of one standard stream, and the program's end when it is a pipe.
// Both are created non-inheritable; only the child's end is made inheritable, and
// the handle list of the start passes exactly those on.
struct StreamEnds {
  PipeEnd child;
  PipeEnd parent;
};

// child_reads picks the pipe end that goes to the child: true for its input, where the program
// writes, false for output and error, where the program reads. The null device leaves the
// program's end empty.
Result<StreamEnds> make_stream(ChildStream kind, bool child_reads) {
  if (kind == ChildStream::null_device) {
    HANDLE nul = ::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
    if (nul == INVALID_HANDLE_VALUE) return last_error<StreamEnds>();
    PipeEnd child(reinterpret_cast<std::intptr_t>(nul));
    if (!::SetHandleInformation(nul, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT)) return last_error<StreamEnds>();
    return StreamEnds{std::move(child), PipeEnd()};
  }
  HANDLE read_handle = nullptr;
  HANDLE write_handle = nullptr;
  if (!::CreatePipe(&read_handle, &write_handle, nullptr, 0)) return last_error<StreamEnds>();
  PipeEnd read_end(reinterpret_cast<std::intptr_t>(read_handle));
  PipeEnd write_end(reinterpret_cast<std::intptr_t>(write_handle));
  StreamEnds ends = child_reads ? StreamEnds{std::move(read_end), std::move(write_end)}
                                : StreamEnds{std::move(write_end), std::move(read_end)};
  // Only the child's end is marked. A child that also inherited the writing end of its own input
  // would never see that input end.
  if (!::SetHandleInformation(handle_of(ends.child), HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT)) {
    return last_error<StreamEnds>();
  }
  return ends;
}

// Owns an attribute list with room for one attribute, the handles a child may inherit. The list
// refers to the caller's array instead of copying it, so the array must outlive this object. A
// null get() means the setup failed.
class AttributeList {
 public:
  explicit AttributeList(HANDLE* handles, std::size_t count) {
    SIZE_T size = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    // The call above has no buffer and fails by design; it only reports the size needed here.
    storage_ = std::make_unique<char[]>(size);
    list_ = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.get());
    if (!::InitializeProcThreadAttributeList(list_, 1, 0, &size)) {
      list_ = nullptr;
      return;
    }
    if (!::UpdateProcThreadAttribute(list_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles, count * sizeof(HANDLE),
                                     nullptr, nullptr)) {
      ::DeleteProcThreadAttributeList(list_);
      // Null marks the failure and keeps the destructor from deleting the list again.
      list_ = nullptr;
    }
  }
  AttributeList(const AttributeList&) = delete;
  AttributeList& operator=(const AttributeList&) = delete;
  ~AttributeList() {
    if (list_ != nullptr) ::DeleteProcThreadAttributeList(list_);
  }
  [[nodiscard]] LPPROC_THREAD_ATTRIBUTE_LIST get() const noexcept { return list_; }

 private:
  std::unique_ptr<char[]> storage_;
  LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

}  // namespace

Result<std::size_t> PipeEnd::read(std::span<char> buffer) {
  DWORD count = 0;
  if (::ReadFile(handle_of(*this), buffer.data(), static_cast<DWORD>(buffer.size()), &count, nullptr)) {
    return static_cast<std::size_t>(count);
  }
  // A broken pipe means the writing side is closed and the data is used up, so it counts as the
  // end of the stream, told as 0 bytes.
  if (::GetLastError() == ERROR_BROKEN_PIPE) return std::size_t{0};
  return last_error<std::size_t>();
}

Result<Unit> PipeEnd::write_all(std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    if (!::WriteFile(handle_of(*this), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) {
      return last_error<Unit>();
    }
    // A successful write of nothing would otherwise keep this loop going for ever.
    if (written == 0) return Result<Unit>::failure("failed to write whole buffer");
    bytes.remove_prefix(written);
  }
  return Unit{};
}

void PipeEnd::close() noexcept {
  // The member is set to kClosed as the handle is taken, so a second close does nothing.
  if (native_ != kClosed) ::CloseHandle(reinterpret_cast<HANDLE>(std::exchange(native_, kClosed)));
}

Result<ChildProcess> ChildProcess::start(const std::filesystem::path& program,
                                         const std::vector<std::string>& arguments, ChildStreams streams) {
  auto in = make_stream(streams.input, true);
  if (!in.ok()) return Result<ChildProcess>::failure(in.error());
  auto out = make_stream(streams.output, false);
  if (!out.ok()) return Result<ChildProcess>::failure(out.error());
  auto err = make_stream(streams.error, false);
  if (!err.ok()) return Result<ChildProcess>::failure(err.error());

  HANDLE inherited[] = {handle_of(in.value().child), handle_of(out.value().child), handle_of(err.value().child)};
  // The null device may serve two streams; a handle may appear in the list once.
  std::size_t count = 0;
  // Packs the distinct handles to the front in place. count never passes the position being read,
  // so no unread handle is overwritten: A, B, B ends as A, B with count 2.
  for (HANDLE h : inherited) {
    bool seen = false;
    for (std::size_t i = 0; i < count; ++i) seen = seen || inherited[i] == h;
    if (!seen) inherited[count++] = h;
  }
  AttributeList attributes(inherited, count);
  if (attributes.get() == nullptr) return last_error<ChildProcess>();

  STARTUPINFOEXW startup{};
  // The size is that of the extended structure, to match EXTENDED_STARTUPINFO_PRESENT below.
  startup.StartupInfo.cb = sizeof(startup);
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = handle_of(in.value().child);
  startup.StartupInfo.hStdOutput = handle_of(out.value().child);
  startup.StartupInfo.hStdError = handle_of(err.value().child);
  startup.lpAttributeList = attributes.get();

  std::wstring application = program.native();
  // CreateProcessW may change the command line while it runs, so it gets a writable buffer of its
  // own.
  std::wstring command_line = widen(windows_command_line(narrow(application), arguments));
  PROCESS_INFORMATION info{};
  // Inheritance has to be TRUE for the handle list to work; the list then narrows it to the stream
  // handles. The null environment and folder mean the child takes over those of this process.
  if (!::CreateProcessW(application.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                        CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT | CREATE_UNICODE_ENVIRONMENT, nullptr, nullptr,
                        &startup.StartupInfo, &info)) {
    return last_error<ChildProcess>();
  }

  ChildProcess child;
  child.process_ = reinterpret_cast<std::intptr_t>(info.hProcess);
  child.thread_ = reinterpret_cast<std::intptr_t>(info.hThread);
  child.id_ = info.dwProcessId;
  child.input = std::move(in.value().parent);
  child.output = std::move(out.value().parent);
  child.error = std::move(err.value().parent);
  return child;
}

Result<bool> ChildProcess::has_exited() {
  // A timeout of 0 only polls, so this returns at once.
  switch (::WaitForSingleObject(reinterpret_cast<HANDLE>(process_), 0)) {
    case WAIT_OBJECT_0:
      return true;
    case WAIT_TIMEOUT:
      return false;
    default:
      return last_error<bool>();
  }
}

Result<Unit> ChildProcess::terminate(std::uint32_t exit_code) {
  if (::TerminateProcess(reinterpret_cast<HANDLE>(process_), exit_code)) return Unit{};
  // Kept before has_exited runs, whose own system call may replace the last error. Windows denies
  // access to a process that has already ended, and that case counts as success.
  DWORD failure = ::GetLastError();
  if (failure == ERROR_ACCESS_DENIED) {
    auto exited = has_exited();
    if (exited.ok() && exited.value()) return Unit{};
  }
  return Result<Unit>::failure(system_error_text(failure));
}

// Blocks without limit. A child stuck on a full output pipe never ends, so piped output has to be
// drained before or during the wait.
Result<std::uint32_t> ChildProcess::wait() {
  HANDLE process = reinterpret_cast<HANDLE>(process_);
  if (::WaitForSingleObject(process, INFINITE) != WAIT_OBJECT_0) return last_error<std::uint32_t>();
  DWORD code = 0;
  if (!::GetExitCodeProcess(process, &code)) return last_error<std::uint32_t>();
  exit_code_ = code;
  return static_cast<std::uint32_t>(code);
}

// Closing the process handle does not end the child; it only gives up the means to watch or stop
// it. Each handle is reset as it is closed, so a repeat is harmless.
void ChildProcess::release() noexcept {
  input.close();
  output.close();
  error.close();
  if (thread_ != kNone) ::CloseHandle(reinterpret_cast<HANDLE>(std::exchange(thread_, kNone)));
  if (process_ != kNone) ::CloseHandle(reinterpret_cast<HANDLE>(std::exchange(process_, kNone)));
}

std::filesystem::path executable_file_name(std::string_view stem) {
  // The suffix is appended, not swapped for an extension: "tool.v2" becomes "tool.v2.exe".
  return std::filesystem::path(widen(stem) + L".exe");
}

}  // namespace halvicor::platform
