// The stand-in tunnel SDK: every export the program calls, in both families
// ("wgb_" kernel, "wgbp_" adapter) plus wg_reset_network_lock. It keeps a
// table of the handles it gave out, checks what it receives, journals every
// call and answers as the environment scripts it (standin_script.hpp).
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "standin_journal.hpp"
#include "standin_script.hpp"
#include "tunnel/sdk_abi.hpp"

namespace halvicor::standin {
namespace {

using namespace sdk_abi;
using Entry = nlohmann::ordered_json;

// Selects the export name prefix; the two families otherwise run the same code and share one
// handle table.
enum class Family { kernel, adapter };

struct Tunnel {
  Family family;
  LogCallback log;
  EventCallback event;
  bool created = false;
  bool started = false;
};

// State shared by all exports on all threads; every access takes the mutex.
struct Registry {
  std::mutex mutex;
  std::map<void*, std::unique_ptr<Tunnel>> tunnels;
  // The callbacks of the newest handle, kept for wg_reset_network_lock, which receives no handle.
  // They stay here after that handle is released.
  LogCallback last_log = nullptr;
  EventCallback last_event = nullptr;
};

// Built on first use; the language makes that initialisation thread-safe.
Registry& registry() {
  static Registry instance;
  return instance;
}

// Gives the full name used both in the journal and for script lookups, e.g. "wgbp_start_tunnel"
// for the adapter family.
std::string export_name(Family family, const char* name) {
  return std::string(family == Family::adapter ? "wgbp_" : "wgb_") + name;
}

// Runs `change` on the tunnel of `handle` under the table's lock; false for a handle it never gave out.
template <class F>
bool with_tunnel(void* handle, F change) {
  auto& reg = registry();
  std::lock_guard lock(reg.mutex);
  // The handle is only compared as a key, not dereferenced, so null or a released pointer simply
  // is not found.
  auto it = reg.tunnels.find(handle);
  if (it == reg.tunnels.end()) return false;
  change(*it->second);
  return true;
}

// Copies the callbacks out so that they can be called after the lock is released; an unknown
// handle gives two nulls.
std::pair<LogCallback, EventCallback> callbacks_of(void* handle) {
  std::pair<LogCallback, EventCallback> found{nullptr, nullptr};
  with_tunnel(handle, [&](Tunnel& t) { found = {t.log, t.event}; });
  return found;
}

// Common ending of most calls: run the scripted callbacks, settle the result, journal it.
// `natural` is the answer when no result is scripted. A scripted result changes only the answer,
// not the flags the caller has already set: a create scripted to return 0 can still leave the
// tunnel created.
std::int32_t finish(const std::string& name, void* handle, Entry entry, std::int32_t natural) {
  auto [log, event] = callbacks_of(handle);
  // No lock is held here. A callback may call another export, which would deadlock on the table's
  // mutex otherwise, above all when the callbacks run on a second thread that this one waits for.
  fire_scripted_callbacks(name, log, event);
  auto result = static_cast<std::int32_t>(scripted_result(name, natural));
  entry["result"] = result;
  journal(entry);
  return result;
}

// Gives out a new handle, or null when the script sets this export's result to 0. It cannot end
// through finish(), as it returns a pointer and the callbacks are not in the table yet.
void* get_handle_ex(Family family, LogCallback log, std::int32_t level, EventCallback event, void* context, bool flag) {
  const auto name = export_name(family, "get_handle_ex");
  Entry entry{{"call", name},
              {"level", level},
              {"context", pointer_text(context)},
              {"flag", flag},
              {"log_callback", log != nullptr},
              {"event_callback", event != nullptr}};
  // The callbacks come straight from the arguments, and run before the handle exists.
  fire_scripted_callbacks(name, log, event);
  // Only zero matters: any other scripted number still yields a real handle, not that number.
  if (scripted_result(name, 1) == 0) {
    entry["handle"] = pointer_text(nullptr);
    journal(entry);
    return nullptr;
  }
  auto tunnel = std::make_unique<Tunnel>(Tunnel{family, log, event});
  // The record's own address serves as the handle. It is read before the move below empties
  // `tunnel`, and stays valid because moving a unique_ptr does not move the object.
  void* handle = tunnel.get();
  {
    auto& reg = registry();
    std::lock_guard lock(reg.mutex);
    reg.tunnels.emplace(handle, std::move(tunnel));
    reg.last_log = log;
    reg.last_event = event;
  }
  entry["handle"] = pointer_text(handle);
  journal(entry);
  return handle;
}

// Keeps every slot in order, with null for an unset one, so that a test can check positions.
Entry junk_slots(const SdkInterface& iface) {
  Entry slots = Entry::array();
  for (const char* slot : iface.junk) slots.push_back(text_or_null(slot));
  return slots;
}

// What this program must never send, whatever the configuration.
Entry violations_of(const char16_t* name, const SdkInterface* iface, const SdkPeer* peer, const SdkExtra* extra) {
  // Collects all findings instead of stopping at the first, so one journal line can show several;
  // an empty array means none.
  Entry found = Entry::array();
  if (name == nullptr) found.push_back("name is null");
  if (iface == nullptr || peer == nullptr || extra == nullptr) {
    found.push_back("a record pointer is null");
    // The checks below read through all three pointers, so they cannot go on after a null one.
    return found;
  }
  if (iface->private_key == nullptr || iface->address == nullptr) found.push_back("interface lacks key or address");
  for (const void* reserved : iface->reserved) {
    if (reserved != nullptr) found.push_back("interface reserved pointer set");
  }
  if (peer->public_key == nullptr || peer->allowed_ips == nullptr || peer->endpoint == nullptr) {
    found.push_back("peer lacks key, allowed ips or endpoint");
  }
  // The size sent must equal the one this side was compiled with, which exposes a differing record
  // layout.
  if (extra->size != sizeof(SdkExtra)) found.push_back("extra size is " + std::to_string(extra->size));
  for (const void* reserved : extra->reserved) {
    if (reserved != nullptr) found.push_back("extra reserved pointer set");
  }
  return found;
}

// Journals everything received, then accepts it only for a known handle whose tunnel is not yet
// created and when no rule is violated.
std::int32_t create_tunnel_ex(Family family, void* handle, const char16_t* name, const SdkInterface* iface,
                              const SdkPeer* peer, const SdkExtra* extra) {
  const auto call = export_name(family, "create_tunnel_ex");
  Entry entry{{"call", call}, {"handle", pointer_text(handle)}, {"name", text_or_null(name)}};
  auto violations = violations_of(name, iface, peer, extra);
  // With a null record only the call, handle and name are journaled, next to the violation.
  if (iface != nullptr && peer != nullptr && extra != nullptr) {
    entry["interface"] = {{"private_key", text_or_null(iface->private_key)},
                          {"address", text_or_null(iface->address)},
                          {"dns", text_or_null(iface->dns)},
                          {"mtu", text_or_null(iface->mtu)},
                          {"listen_port", text_or_null(iface->listen_port)},
                          {"junk", junk_slots(*iface)}};
    entry["peer"] = {{"public_key", text_or_null(peer->public_key)},
                     {"preshared_key", text_or_null(peer->preshared_key)},
                     {"allowed_ips", text_or_null(peer->allowed_ips)},
                     {"endpoint", text_or_null(peer->endpoint)},
                     {"persistent_keepalive", peer->persistent_keepalive}};
    entry["extra"] = {{"size", extra->size},
                      {"allowed_apps", text_or_null(extra->allowed_apps)},
                      {"ignored_ips", text_or_null(extra->ignored_ips)},
                      {"disallowed_apps", text_or_null(extra->disallowed_apps)},
                      {"fourth_text", text_or_null(extra->fourth_text)}};
  }
  bool accepted = false;
  const bool known = with_tunnel(handle, [&](Tunnel& t) {
    // A second create on the same handle is refused with 0 but is not listed as a violation;
    // drop_tunnel makes the handle usable again.
    accepted = violations.empty() && !t.created;
    if (accepted) t.created = true;
  });
  // Added after the decision above; `accepted` is still false here because the lambda never ran.
  if (!known) violations.push_back("unknown handle");
  if (!violations.empty()) entry["violations"] = violations;
  return finish(call, handle, entry, accepted ? kSuccess : 0);
}

// The mode is only journaled, not stored; the answer depends on whether the handle is known.
std::int32_t set_network_lock_mode(Family family, void* handle, bool enabled) {
  const auto call = export_name(family, "set_network_lock_mode");
  // An empty change turns the lookup into a plain test for existence.
  const bool known = with_tunnel(handle, [](Tunnel&) {});
  return finish(call, handle, {{"call", call}, {"handle", pointer_text(handle)}, {"enabled", enabled}},
                known ? kSuccess : 0);
}

std::int32_t start_tunnel(Family family, void* handle) {
  const auto call = export_name(family, "start_tunnel");
  bool started = false;
  with_tunnel(handle, [&](Tunnel& t) {
    // Starting needs a created tunnel. Starting one that already runs succeeds again, and a
    // refused start leaves the flag as it was.
    started = t.created;
    t.started = t.started || started;
  });
  return finish(call, handle, {{"call", call}, {"handle", pointer_text(handle)}}, started ? kSuccess : 0);
}

// Body for calls that carry nothing but a handle and change no state.
std::int32_t handle_call(Family family, const char* name, void* handle) {
  const auto call = export_name(family, name);
  const bool known = with_tunnel(handle, [](Tunnel&) {});
  return finish(call, handle, {{"call", call}, {"handle", pointer_text(handle)}}, known ? kSuccess : 0);
}

std::int32_t drop_all_tcp_sockets(Family family, void* handle) {
  return handle_call(family, "drop_all_tcp_sockets", handle);
}

void stop_tunnel(Family family, void* handle) {
  // Only `started` is cleared, so the tunnel can be started again without a new create. This comes
  // before the callbacks, so one that asks for the state already sees it stopped.
  with_tunnel(handle, [](Tunnel& t) { t.started = false; });
  handle_call(family, "stop_tunnel", handle);
}

// Returns the tunnel to its state before create, while the handle itself stays valid until
// release_handle. The export returns nothing, so the result, success even for an unknown handle,
// shows only in the journal.
void drop_tunnel(Family family, void* handle, bool preserve) {
  const auto call = export_name(family, "drop_tunnel");
  with_tunnel(handle, [](Tunnel& t) { t.created = t.started = false; });
  finish(call, handle, {{"call", call}, {"handle", pointer_text(handle)}, {"preserve", preserve}}, kSuccess);
}

void release_handle(Family family, void* handle) {
  const auto call = export_name(family, "release_handle");
  // Takes ownership out of the table, so the record is destroyed at the end of the function,
  // outside the lock. No callbacks are fired for this call.
  std::unique_ptr<Tunnel> released;
  {
    auto& reg = registry();
    std::lock_guard lock(reg.mutex);
    if (auto it = reg.tunnels.find(handle); it != reg.tunnels.end()) {
      released = std::move(it->second);
      reg.tunnels.erase(it);
    }
  }
  Entry entry{{"call", call}, {"handle", pointer_text(handle)}};
  if (!released) entry["violations"] = {"unknown handle"};
  journal(entry);
}

// Answers with a record instead of a status, so it bypasses finish(): no callbacks fire and no
// result is journaled.
SdkTunnelState get_tunnel_state(Family family, void* handle) {
  const auto call = export_name(family, "get_tunnel_state");
  bool started = false;
  with_tunnel(handle, [&](Tunnel& t) { started = t.started; });
  // Unscripted, the first field is 0 for a started tunnel and -1 for a stopped or unknown one,
  // with all counters zero.
  SdkTunnelState state{started ? 0 : -1, 0, 0, 0.0F, 0};
  // A scripted state replaces the whole record, even for an unknown handle.
  if (auto scripted = scripted_state()) state = *scripted;
  journal({{"call", call}, {"handle", pointer_text(handle)}});
  return state;
}

std::int32_t get_tunnel_active(Family family, void* handle) {
  const auto call = export_name(family, "get_tunnel_active");
  bool started = false;
  with_tunnel(handle, [&](Tunnel& t) { started = t.started; });
  // Answers 1 or 0 here, not kSuccess.
  return finish(call, handle, {{"call", call}, {"handle", pointer_text(handle)}}, started ? 1 : 0);
}

// Belongs to neither family and has no handle, so it uses the callbacks of the newest one, or none
// if no handle was ever given out. They are copied under the lock and called after it is released.
std::int32_t reset_network_lock() {
  auto& reg = registry();
  std::pair<LogCallback, EventCallback> last;
  {
    std::lock_guard lock(reg.mutex);
    last = {reg.last_log, reg.last_event};
  }
  fire_scripted_callbacks("wg_reset_network_lock", last.first, last.second);
  auto result = static_cast<std::int32_t>(scripted_result("wg_reset_network_lock", kSuccess));
  journal({{"call", "wg_reset_network_lock"}, {"result", result}});
  return result;
}

}  // namespace
}  // namespace halvicor::standin

// C linkage keeps the names unmangled, so that they can be looked up as written; default
// visibility keeps them exported even if the build hides symbols.
#define STANDIN_EXPORT extern "C" __attribute__((visibility("default")))

// Both families of one export, each forwarding to the same body.
#define STANDIN_FAMILIES(ret, name, params, ...)                                                   \
  STANDIN_EXPORT ret wgb_##name params {                                                           \
    return halvicor::standin::name(halvicor::standin::Family::kernel __VA_OPT__(, ) __VA_ARGS__);  \
  }                                                                                                \
  STANDIN_EXPORT ret wgbp_##name params {                                                          \
    return halvicor::standin::name(halvicor::standin::Family::adapter __VA_OPT__(, ) __VA_ARGS__); \
  }

using halvicor::sdk_abi::EventCallback;
using halvicor::sdk_abi::LogCallback;
using halvicor::sdk_abi::SdkExtra;
using halvicor::sdk_abi::SdkInterface;
using halvicor::sdk_abi::SdkPeer;
using halvicor::sdk_abi::SdkTunnelState;

// Each use defines two functions, here wgb_get_handle_ex and wgbp_get_handle_ex. The list after
// the parameters repeats their names in order, to be passed on behind the family.
STANDIN_FAMILIES(void*, get_handle_ex,
                 (LogCallback log, std::int32_t level, EventCallback event, void* context, bool flag), log, level,
                 event, context, flag)
STANDIN_FAMILIES(std::int32_t, create_tunnel_ex,
                 (void* handle, const char16_t* name, const SdkInterface* iface, const SdkPeer* peer,
                  const SdkExtra* extra),
                 handle, name, iface, peer, extra)
STANDIN_FAMILIES(std::int32_t, set_network_lock_mode, (void* handle, bool enabled), handle, enabled)
STANDIN_FAMILIES(std::int32_t, start_tunnel, (void* handle), handle)
STANDIN_FAMILIES(std::int32_t, drop_all_tcp_sockets, (void* handle), handle)
STANDIN_FAMILIES(void, stop_tunnel, (void* handle), handle)
STANDIN_FAMILIES(void, drop_tunnel, (void* handle, bool preserve), handle, preserve)
STANDIN_FAMILIES(void, release_handle, (void* handle), handle)
STANDIN_FAMILIES(SdkTunnelState, get_tunnel_state, (void* handle), handle)
STANDIN_FAMILIES(std::int32_t, get_tunnel_active, (void* handle), handle)

STANDIN_EXPORT std::int32_t wg_reset_network_lock() { return halvicor::standin::reset_network_lock(); }
