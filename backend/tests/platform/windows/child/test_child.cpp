// A small Windows program that the tests start as a child, in several ways, to
// see what it received. Its first argument chooses what it does:
//   echo [CODE]          copies its input to its output, writes "done" to its
//                        error stream and exits with CODE (default 0)
//   exit CODE            exits with CODE
//   sleep                waits until it is terminated
//   args FILE ARG...     writes each ARG in UTF-8, each followed by a NUL byte
//   report FILE [HANDLE] writes key=value lines about how it was started
// FILE "-" is the standard output. Arguments are read by the C runtime's rules.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "support/elevation.hpp"

namespace {

std::string utf8(std::wstring_view text) {
  if (text.empty()) return {};
  int size =
      ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
  return out;
}

bool write_all(HANDLE to, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    if (!::WriteFile(to, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) || written == 0) {
      return false;
    }
    bytes.remove_prefix(written);
  }
  return true;
}

int write_to(const wchar_t* file, std::string_view bytes) {
  if (std::wcscmp(file, L"-") == 0) return write_all(::GetStdHandle(STD_OUTPUT_HANDLE), bytes) ? 0 : 3;
  HANDLE out = ::CreateFileW(file, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) return 3;
  bool ok = write_all(out, bytes);
  ::CloseHandle(out);
  return ok ? 0 : 3;
}

int echo(DWORD exit_code) {
  HANDLE in = ::GetStdHandle(STD_INPUT_HANDLE);
  HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  char buffer[4096];
  DWORD count = 0;
  while (::ReadFile(in, buffer, sizeof(buffer), &count, nullptr) && count > 0) {
    if (!write_all(out, std::string_view(buffer, count))) return 3;
  }
  write_all(::GetStdHandle(STD_ERROR_HANDLE), "done");
  return static_cast<int>(exit_code);
}

// Whether HANDLE, a handle value of the parent, names an open file here: it
// does only when the handle was inherited.
bool holds_parent_handle(const wchar_t* value) {
  auto handle = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(std::wcstoull(value, nullptr, 10)));
  return ::GetFileType(handle) == FILE_TYPE_DISK;
}

int report(const wchar_t* file, const wchar_t* parent_handle) {
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  ::GetStartupInfoW(&startup);
  wchar_t folder[MAX_PATH * 4];
  DWORD folder_length = ::GetCurrentDirectoryW(MAX_PATH * 4, folder);
  wchar_t probe[1024];
  DWORD probe_length = ::GetEnvironmentVariableW(L"HALVICOR_CHILD_PROBE", probe, 1024);

  std::string text;
  text += "console_window=" + std::to_string(::GetConsoleWindow() != nullptr) + "\n";
  text += "elevated=" + std::to_string(halvicor::testing::this_process_is_elevated()) + "\n";
  text += "show=" +
          ((startup.dwFlags & STARTF_USESHOWWINDOW) != 0 ? std::to_string(startup.wShowWindow) : std::string("none")) +
          "\n";
  text += "folder=" + utf8(std::wstring_view(folder, folder_length)) + "\n";
  text += "probe=" + utf8(std::wstring_view(probe, probe_length)) + "\n";
  if (parent_handle != nullptr) text += "parent_handle=" + std::to_string(holds_parent_handle(parent_handle)) + "\n";
  return write_to(file, text);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::wstring_view mode = argc > 1 ? argv[1] : L"";
  if (mode == L"echo") return echo(argc > 2 ? std::wcstoul(argv[2], nullptr, 10) : 0);
  if (mode == L"exit" && argc > 2) ::ExitProcess(std::wcstoul(argv[2], nullptr, 10));
  if (mode == L"sleep") {
    ::Sleep(INFINITE);
    return 0;
  }
  if (mode == L"args" && argc > 2) {
    std::string text;
    for (int i = 3; i < argc; ++i) text += utf8(argv[i]) + '\0';
    return write_to(argv[2], text);
  }
  if (mode == L"report" && argc > 2) return report(argv[2], argc > 3 ? argv[3] : nullptr);
  std::fputs("unknown mode\n", stderr);
  return 2;
}
