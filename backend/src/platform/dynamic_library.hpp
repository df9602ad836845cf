#pragma once

#include <filesystem>
#include <string>
#include <variant>

namespace halvicor::platform {

// Whether the system gave a reason for a failed load or lookup; callers word the text.
enum class SystemFailure { reported, unreported };

// Any exported function, to be cast to its real type by the caller.
using RawFunction = void (*)();

// A loaded shared library, freed exactly once when the owner goes.
class DynamicLibrary {
 public:
  // An absolute path has the library's own dependencies looked for in its folder
  // first; a relative one is left to the system's normal search. No system
  // error dialog appears for a failed load.
  static std::variant<DynamicLibrary, SystemFailure> open(const std::filesystem::path& path);

  DynamicLibrary(const DynamicLibrary&) = delete;
  DynamicLibrary& operator=(const DynamicLibrary&) = delete;
  DynamicLibrary(DynamicLibrary&& other) noexcept;
  DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;
  ~DynamicLibrary();

  // The export of that exact name, or why it was not found.
  [[nodiscard]] std::variant<RawFunction, SystemFailure> symbol(const std::string& name) const;

 private:
  explicit DynamicLibrary(void* module) noexcept : module_(module) {}
  void close() noexcept;

  void* module_ = nullptr;
};

}  // namespace halvicor::platform
