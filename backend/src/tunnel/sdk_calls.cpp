// One wrapper per export: look it up, log the call around it, judge the result.
#include <fmt/format.h>

#include <cstdint>

#include "log/core_log.hpp"
#include "tunnel/sdk_callbacks.hpp"
#include "tunnel/sdk_library.hpp"
#include "tunnel/sdk_lookup.hpp"

namespace halvicor::tunnel {
namespace {

using sdk_abi::kSuccess;

// `details` follows the export's name on the "ffi: -> " line, e.g. " enabled=true".
template <class Fn, class... Args>
Result<Unit> call_for_result(const platform::DynamicLibrary& library, Mode mode, std::string_view name,
                             std::string_view details, std::string_view failure_text, Args... args) {
  // Fn must match the real export exactly, as the compiler checks the arguments only against Fn.
  // The lookup comes before the log line, so a missing export fails without a "->" line.
  auto export_fn = resolve_sdk_export<Fn>(library, mode, name);
  if (!export_fn.ok()) return Result<Unit>::failure(export_fn.error());
  const auto prefix = export_prefix(mode);
  // The pair reads, for example, "ffi: -> wgb_start_tunnel" and "ffi: <- wgb_start_tunnel = 1". A
  // call that never comes back leaves the first line without its partner.
  append_core_log(fmt::format("ffi: -> {}{}{}", prefix, name, details));
  const std::int32_t result = export_fn.value()(args...);
  append_core_log(fmt::format("ffi: <- {}{} = {}", prefix, name, result));
  // Only the value 1 is success; 0, negative numbers and other non-zero values are all failures.
  if (result != kSuccess) return Result<Unit>::failure(std::string(failure_text));
  return Unit{};
}

// For exports that return nothing. If the export is missing, this does nothing, logs nothing and
// does not tell the caller, so a sequence of such calls carries on with its next step.
template <class Fn, class... Args>
void call_ignoring_result(const platform::DynamicLibrary& library, Mode mode, std::string_view name,
                          std::string_view details, Args... args) {
  auto export_fn = resolve_sdk_export<Fn>(library, mode, name);
  if (!export_fn.ok()) return;
  const auto prefix = export_prefix(mode);
  append_core_log(fmt::format("ffi: -> {}{}{}", prefix, name, details));
  export_fn.value()(args...);
  append_core_log(fmt::format("ffi: <- {}{}", prefix, name));
}

std::string_view flag_text(bool value) noexcept { return value ? "true" : "false"; }

}  // namespace

// Written out instead of using call_for_result because the export answers with a pointer, not a
// result code, and a null pointer is what marks failure.
Result<SdkHandle> SdkLibrary::get_handle_ex(Mode mode) const {
  auto export_fn = resolve_sdk_export<sdk_abi::GetHandleExFn>(*library_, mode, "get_handle_ex");
  if (!export_fn.ok()) return Result<SdkHandle>::failure(export_fn.error());
  const auto prefix = export_prefix(mode);
  append_core_log(fmt::format("ffi: -> {}get_handle_ex", prefix));
  // Neither callback receives a context, so null is passed here and they find the application
  // through global_app_handle. They may be called before this call has returned.
  void* raw = export_fn.value()(sdk_log_callback, sdk_abi::kLogLevel, sdk_event_callback, nullptr, false);
  append_core_log(fmt::format("ffi: <- {}get_handle_ex = {:#x}", prefix, reinterpret_cast<std::uintptr_t>(raw)));
  if (raw == nullptr) {
    return Result<SdkHandle>::failure(fmt::format(
        "wgbooster returned a null {} handle (ensure the matching WireSock driver is installed)", handle_kind(mode)));
  }
  return SdkHandle(raw, library_);
}

// `enabled` is passed twice: as text for the log line and as the export's last argument.
Result<Unit> SdkLibrary::set_network_lock_mode(Mode mode, const SdkHandle& handle, bool enabled) const {
  return call_for_result<sdk_abi::SetNetworkLockModeFn>(
      *library_, mode, "set_network_lock_mode", fmt::format(" enabled={}", flag_text(enabled)),
      "failed to set network lock (kill switch) mode", handle.get(), enabled);
}

// The empty details make the "->" line end with the export's name.
Result<Unit> SdkLibrary::start_tunnel(Mode mode, const SdkHandle& handle) const {
  return call_for_result<sdk_abi::HandleResultFn>(*library_, mode, "start_tunnel", "", "failed to start tunnel",
                                                  handle.get());
}

Result<Unit> SdkLibrary::drop_all_tcp_sockets(Mode mode, const SdkHandle& handle) const {
  return call_for_result<sdk_abi::HandleResultFn>(*library_, mode, "drop_all_tcp_sockets", "",
                                                  "failed to drop tcp sockets", handle.get());
}

// The export gives no result, so the "<-" line shows only that the call came back, not that the
// tunnel stopped.
void SdkLibrary::stop_tunnel(Mode mode, const SdkHandle& handle) const {
  call_ignoring_result<sdk_abi::HandleOnlyFn>(*library_, mode, "stop_tunnel", "", handle.get());
}

// `preserve` goes to the SDK unchanged and appears in the log as " preserve=true" or "
// preserve=false".
void SdkLibrary::drop_tunnel(Mode mode, const SdkHandle& handle, bool preserve) const {
  call_ignoring_result<sdk_abi::DropTunnelFn>(*library_, mode, "drop_tunnel",
                                              fmt::format(" preserve={}", flag_text(preserve)), handle.get(), preserve);
}

// The handle is const here and is not cleared, so this must be the last SDK call made with it.
void SdkLibrary::release_handle(Mode mode, const SdkHandle& handle) const {
  call_ignoring_result<sdk_abi::HandleOnlyFn>(*library_, mode, "release_handle", "", handle.get());
}

// Returns the SDK's record by value and unjudged, since there is no result code: a negative time
// since the last handshake reaches the caller as it is. Neither the call nor its return is logged.
Result<sdk_abi::SdkTunnelState> SdkLibrary::get_tunnel_state(Mode mode, const SdkHandle& handle) const {
  auto export_fn = resolve_sdk_export<sdk_abi::GetTunnelStateFn>(*library_, mode, "get_tunnel_state");
  if (!export_fn.ok()) return Result<sdk_abi::SdkTunnelState>::failure(export_fn.error());
  return export_fn.value()(handle.get());
}

// Uses lookup_export with the full name because this export has no mode prefix; it needs neither a
// mode nor a handle, and the call is not logged.
Result<Unit> SdkLibrary::wg_reset_network_lock() const {
  auto found = lookup_export(*library_, "wg_reset_network_lock");
  // A string in the variant is the cause of a failed lookup. It has to be tested first, because
  // std::get for the function would throw on it.
  if (auto* cause = std::get_if<std::string>(&found)) return Result<Unit>::failure(std::move(*cause));
  auto export_fn = reinterpret_cast<sdk_abi::ResetNetworkLockFn>(std::get<platform::RawFunction>(found));
  if (export_fn() != sdk_abi::kSuccess) return Result<Unit>::failure("failed to reset network lock");
  return Unit{};
}

}  // namespace halvicor::tunnel
