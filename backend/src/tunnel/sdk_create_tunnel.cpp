/*
 * Turns the program's tunnel settings into the SDK's C records and asks the SDK to create a tunnel
 * from them. Settings that cannot be converted end the call before anything is logged or the SDK
 * is reached.
 */
#include <fmt/format.h>

#include "log/core_log.hpp"
#include "tunnel/sdk_library.hpp"
#include "tunnel/sdk_tunnel_records.hpp"

namespace halvicor::tunnel {

Result<Unit> SdkLibrary::create_sdk_tunnel(Mode mode, const SdkHandle& handle, std::string_view name,
                                           const InterfaceConfig& iface, const PeerConfig& peer,
                                           const std::optional<SdkExtraSettings>& extra,
                                           const std::optional<AmneziaConfig>& amnezia) const {
  auto records = SdkTunnelRecords::build(name, iface, peer, extra, amnezia);
  if (!records.ok()) return Result<Unit>::failure(records.error());

  const auto prefix = export_prefix(mode);
  const SdkExtraSettings no_extra;
  // Missing extra settings are logged as a default-made set, so the line has the same fields
  // either way.
  const auto& shown = extra ? *extra : no_extra;
  append_core_log(fmt::format(
      "ffi: -> {}create_tunnel_ex name={} extra.size={} amnezia={} allowed_apps={} disallowed_apps={} ignored_ips={}",
      prefix, debug_quoted(name), records.value().extra_record().size, amnezia ? "true" : "false",
      debug_optional(shown.allowed_apps), debug_optional(shown.disallowed_apps), debug_optional(shown.ignored_ips)));

  // The "->" line is already written here, so a missing export leaves it without a "<-" line.
  auto export_fn = resolve_sdk_export<sdk_abi::CreateTunnelExFn>(*library_, mode, "create_tunnel_ex");
  if (!export_fn.ok()) return Result<Unit>::failure(export_fn.error());
  // The SDK receives plain pointers into `records`, which must therefore stay alive until the call
  // returns.
  const auto& built = records.value();
  const std::int32_t result = export_fn.value()(handle.get(), built.name(), &built.interface_record(),
                                                &built.peer_record(), &built.extra_record());
  append_core_log(fmt::format("ffi: <- {}create_tunnel_ex = {}", prefix, result));
  if (result != sdk_abi::kSuccess) return Result<Unit>::failure("failed to create tunnel from supplied configuration");
  return Unit{};
}

}  // namespace halvicor::tunnel
