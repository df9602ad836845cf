#pragma once

#include <QObject>
#include <QString>
#include <functional>

#include "app/command_context.hpp"

namespace halvicor::shell {

class Facilities;
class WebPage;

// The one object the page reaches over the web channel. Every call names its
// kind: "command" for the program's own commands, "facility" for a desktop
// facility ("facility|operation"). Each call is answered once through reply().
class Bridge final : public QObject {
  Q_OBJECT
 public:
  Bridge(CommandContext& ctx, Facilities& facilities, WebPage& page, QObject* parent = nullptr);

  Q_INVOKABLE void call(const QString& id, const QString& kind, const QString& name, const QString& argsJson);

  // Sends a back-end event to the page; main thread only.
  void send_event(std::string_view name, const nlohmann::ordered_json& payload);

  using QObject::event;

 Q_SIGNALS:
  void reply(const QString& id, bool ok, const QString& payloadJson);
  void event(const QString& name, const QString& payloadJson);

 private:
  void answer(const QString& id, const CommandReply& result);

  CommandContext& ctx_;
  Facilities& facilities_;
  WebPage& page_;
};

}  // namespace halvicor::shell
