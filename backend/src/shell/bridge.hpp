#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_context.hpp"

namespace halvicor::shell {

// Where the bridge sends each call it accepts. Each route answers through the
// responder once, on the main thread, at once or later.
struct BridgeRoutes {
  // Whether the page showing right now is the embedded one: only its calls run.
  std::function<bool()> from_embedded_page;
  // The program's own commands; false, with no answer, for a name that is none of them.
  std::function<bool(std::string_view name, nlohmann::json args, Responder respond)> command;
  // A desktop facility's operation ("facility|operation").
  std::function<void(const std::string& name, const nlohmann::json& args, Responder respond)> facility;
};

// The one object the page reaches over the web channel. Every call names its
// kind: "command" for the program's own commands, "facility" for a desktop
// facility ("facility|operation"), and is answered once. An answer given
// while the call runs is the call's return value, [ok, payload JSON], which
// the channel's own response to the call carries: one message instead of a
// signal and an empty response. A call answered later returns null, and its
// answer follows by reply(). Answers and events reach the page in the order
// they are given.
class Bridge final : public QObject {
  Q_OBJECT
 public:
  explicit Bridge(BridgeRoutes routes, QObject* parent = nullptr);

  Q_INVOKABLE QVariant call(const QString& id, const QString& kind, const QString& name, const QString& argsJson);

  // Sends a back-end event to the page; main thread only.
  void send_event(std::string_view name, const nlohmann::ordered_json& payload);

  using QObject::event;

 Q_SIGNALS:
  void reply(const QString& id, bool ok, const QString& payloadJson);
  void event(const QString& name, const QString& payloadJson);

 private:
  struct Call;

  void route(const QString& kind, const QString& name, const QString& argsJson, Responder respond);
  void send_reply(const QString& id, const CommandReply& result);
  void send_held_answers();

  BridgeRoutes routes_;
  // The calls still running, innermost last; more than one only while a call
  // runs an event loop of its own.
  std::vector<std::shared_ptr<Call>> running_;
};

}  // namespace halvicor::shell
