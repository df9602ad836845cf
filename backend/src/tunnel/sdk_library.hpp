#pragma once

#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "platform/dynamic_library.hpp"
#include "tunnel/sdk_abi.hpp"
#include "tunnel_config/tunnel_args.hpp"
#include "tunnel_config/wg_config.hpp"

namespace halvicor::tunnel {

// Kernel mode uses the "wgb_" exports and "transparent" handles, adapter mode
// "wgbp_" and "tunnel-adapter"; there is no fallback between them.
std::string_view export_prefix(Mode mode) noexcept;
std::string_view handle_kind(Mode mode) noexcept;

// The opaque value get_handle_ex gives for one tunnel. It keeps the library that
// made it loaded for as long as it exists, so replacing the SDK can never unmap
// the code behind a live tunnel.
class SdkHandle {
 public:
  [[nodiscard]] void* get() const noexcept { return raw_; }

 private:
  friend class SdkLibrary;
  SdkHandle(void* raw, std::shared_ptr<const platform::DynamicLibrary> origin) noexcept
      : raw_(raw), origin_(std::move(origin)) {}

  void* raw_ = nullptr;
  std::shared_ptr<const platform::DynamicLibrary> origin_;
};

// What the tunnel is told about split tunnelling, in the SDK's order.
struct SdkExtraSettings {
  std::optional<std::string> allowed_apps;
  std::optional<std::string> disallowed_apps;
  std::optional<std::string> ignored_ips;
  std::optional<std::string> fourth_text;  // never set by this program
};

// The loaded SDK. Every export is looked up again on each call, so a library
// that lacks one fails only the calls that need it. Callers hold SdkState locked.
class SdkLibrary {
 public:
  SdkLibrary(std::filesystem::path file, platform::DynamicLibrary library);
  SdkLibrary(SdkLibrary&&) noexcept = default;
  SdkLibrary& operator=(SdkLibrary&&) noexcept = default;
  SdkLibrary(const SdkLibrary&) = delete;
  SdkLibrary& operator=(const SdkLibrary&) = delete;
  ~SdkLibrary() = default;

  // The candidate it was loaded from, as text (invalid parts become U+FFFD), and as a path.
  [[nodiscard]] const std::string& path() const noexcept { return path_; }
  [[nodiscard]] const std::filesystem::path& file() const noexcept { return file_; }
  [[nodiscard]] const platform::DynamicLibrary& library() const noexcept { return *library_; }
  // The file's version text ("" without one), read once, from the moment the library was loaded.
  [[nodiscard]] std::shared_future<std::string> version() const { return version_; }

  [[nodiscard]] Result<SdkHandle> get_handle_ex(Mode mode) const;
  [[nodiscard]] Result<Unit> create_sdk_tunnel(Mode mode, const SdkHandle& handle, std::string_view name,
                                               const InterfaceConfig& iface, const PeerConfig& peer,
                                               const std::optional<SdkExtraSettings>& extra,
                                               const std::optional<AmneziaConfig>& amnezia) const;
  [[nodiscard]] Result<Unit> set_network_lock_mode(Mode mode, const SdkHandle& handle, bool enabled) const;
  [[nodiscard]] Result<Unit> start_tunnel(Mode mode, const SdkHandle& handle) const;
  [[nodiscard]] Result<Unit> drop_all_tcp_sockets(Mode mode, const SdkHandle& handle) const;
  [[nodiscard]] Result<sdk_abi::SdkTunnelState> get_tunnel_state(Mode mode, const SdkHandle& handle) const;
  [[nodiscard]] Result<Unit> wg_reset_network_lock() const;

  // Clean-up calls: a missing export is skipped silently and nothing is reported.
  void stop_tunnel(Mode mode, const SdkHandle& handle) const;
  void drop_tunnel(Mode mode, const SdkHandle& handle, bool preserve) const;
  void release_handle(Mode mode, const SdkHandle& handle) const;

 private:
  std::filesystem::path file_;
  std::string path_;
  std::shared_ptr<const platform::DynamicLibrary> library_;
  std::shared_future<std::string> version_;
};

// prefix + name, looked up afresh; the failure is "missing symbol {prefix}{name}: {cause}".
Result<platform::RawFunction> resolve_sdk_symbol(const platform::DynamicLibrary& library, Mode mode,
                                                 std::string_view name);

// The same, typed with the export's signature from sdk_abi.hpp.
template <class Fn>
Result<Fn> resolve_sdk_export(const platform::DynamicLibrary& library, Mode mode, std::string_view name) {
  auto found = resolve_sdk_symbol(library, mode, name);
  if (!found.ok()) return Result<Fn>::failure(found.error());
  return reinterpret_cast<Fn>(found.value());
}

}  // namespace halvicor::tunnel
