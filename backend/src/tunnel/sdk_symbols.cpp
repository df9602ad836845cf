/*
 * Turns a tunnel mode and a bare export name into a function address. The mode picks the prefix,
 * the joined name is looked up in the library, and a failed lookup comes back as text that names
 * the full symbol. The library object's constructor is here too; it starts the version read at
 * once.
 */
#include <fmt/format.h>

#include "base/utf8_text.hpp"
#include "platform/path_text.hpp"
#include "tunnel/sdk_library.hpp"
#include "tunnel/sdk_lookup.hpp"
#include "tunnel/sdk_version.hpp"

namespace halvicor::tunnel {

std::string_view export_prefix(Mode mode) noexcept { return mode == Mode::Adapter ? "wgbp_" : "wgb_"; }

std::string_view handle_kind(Mode mode) noexcept { return mode == Mode::Adapter ? "tunnel-adapter" : "transparent"; }

std::variant<platform::RawFunction, std::string> lookup_export(const platform::DynamicLibrary& library,
                                                               std::string_view full_name) {
  auto found = library.symbol(std::string(full_name));
  if (auto* function = std::get_if<platform::RawFunction>(&found)) return *function;
  return std::string(std::get<platform::SystemFailure>(found) == platform::SystemFailure::reported
                         ? "GetProcAddress failed"
                         : "GetProcAddress failed, but system did not report the error");
}

// For Mode::Adapter, "get_handle_ex" is looked up as "wgbp_get_handle_ex", and the failure text
// starts "missing symbol wgbp_get_handle_ex: ".
Result<platform::RawFunction> resolve_sdk_symbol(const platform::DynamicLibrary& library, Mode mode,
                                                 std::string_view name) {
  auto prefix = export_prefix(mode);
  auto found = lookup_export(library, fmt::format("{}{}", prefix, name));
  if (auto* cause = std::get_if<std::string>(&found)) {
    return Result<platform::RawFunction>::failure(fmt::format("missing symbol {}{}: {}", prefix, name, *cause));
  }
  return std::get<platform::RawFunction>(found);
}

// Members initialise in declaration order, file_ first, so path_ and version_ read the member and
// not the moved-from parameter.
SdkLibrary::SdkLibrary(std::filesystem::path file, platform::DynamicLibrary library)
    : file_(std::move(file)),
      path_(utf8_lossy(platform::path_text(file_))),
      library_(std::make_shared<platform::DynamicLibrary>(std::move(library))),
      version_(read_version_in_background(file_)) {}

}  // namespace halvicor::tunnel
