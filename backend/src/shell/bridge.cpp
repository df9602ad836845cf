#include "shell/bridge.hpp"

#include <fmt/format.h>

#include <QPointer>
#include <optional>

#include "app/json_depth.hpp"
#include "app/json_text.hpp"

namespace halvicor::shell {
namespace {

QString payload_text(const CommandReply& result) {
  // A rejection always reaches the page as a plain JSON string.
  return QString::fromStdString(result.ok() ? to_json_text(result.value())
                                            : to_json_text(nlohmann::json(result.error())));
}

}  // namespace

// One call, from the page's call to its answer.
struct Bridge::Call {
  explicit Call(QString call_id) : id(std::move(call_id)) {}

  QString id;
  bool running = true;
  bool answered = false;
  // An answer given while the call runs, until it goes out.
  std::optional<CommandReply> held;
};

Bridge::Bridge(BridgeRoutes routes, QObject* parent) : QObject(parent), routes_(std::move(routes)) {}

void Bridge::send_reply(const QString& id, const CommandReply& result) {
  send_held_answers();
  Q_EMIT reply(id, result.ok(), payload_text(result));
}

void Bridge::send_held_answers() {
  // An answer held for a running call was given before whatever the page is
  // sent now, so it goes first, by the reply signal; its call then returns none.
  for (const auto& call : running_) {
    if (call->held) {
      Q_EMIT reply(call->id, call->held->ok(), payload_text(*call->held));
      call->held.reset();
    }
  }
}

void Bridge::send_event(std::string_view name, const nlohmann::ordered_json& payload) {
  send_held_answers();
  Q_EMIT event(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())),
               QString::fromStdString(to_json_text(payload)));
}

QVariant Bridge::call(const QString& id, const QString& kind, const QString& name, const QString& argsJson) {
  auto call = std::make_shared<Call>(id);
  running_.push_back(call);
  route(kind, name, argsJson, [call, self = QPointer<Bridge>(this)](CommandReply result) {
    if (call->answered) return;
    call->answered = true;
    if (call->running) {
      call->held = std::move(result);
    } else if (self) {
      self->send_reply(call->id, result);
    }
  });
  running_.pop_back();
  call->running = false;
  if (!call->held) return {};
  return QVariantList{call->held->ok(), payload_text(*call->held)};
}

void Bridge::route(const QString& kind, const QString& name, const QString& argsJson, Responder respond) {
  // The commands are reachable only from the embedded page: navigation away is
  // refused, and this check covers whatever is showing at the moment of the call.
  if (!routes_.from_embedded_page()) {
    respond(CommandReply::failure("calls are only accepted from the embedded page"));
    return;
  }
  // Every value from the page enters here: one nested too deeply is refused
  // before anything handles it; text that is no JSON stands for no arguments.
  nlohmann::json args = nlohmann::json::object();
  try {
    args = parse_json_within_depth(argsJson.toStdString());
  } catch (const JsonTooDeep& e) {
    respond(CommandReply::failure(fmt::format("invalid args for command `{}`: {}", name.toStdString(), e.what())));
    return;
  } catch (const nlohmann::json::exception&) {
    // no JSON: the empty object stays
  }

  if (kind == QLatin1String("command")) {
    const auto command = name.toStdString();
    // A name that is no command leaves the responder unused, so it answers here.
    if (!routes_.command(command, std::move(args), respond))
      respond(CommandReply::failure("unknown command " + command));
    return;
  }
  if (kind == QLatin1String("facility")) {
    routes_.facility(name.toStdString(), args, std::move(respond));
    return;
  }
  respond(CommandReply::failure("unknown call kind " + kind.toStdString()));
}

}  // namespace halvicor::shell
