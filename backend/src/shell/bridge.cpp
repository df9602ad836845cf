#include "shell/bridge.hpp"

#include <fmt/format.h>

#include <QPointer>

#include "app/json_depth.hpp"
#include "app/json_text.hpp"
#include "program/dispatcher.hpp"
#include "shell/facilities.hpp"
#include "shell/web_page.hpp"

namespace halvicor::shell {

Bridge::Bridge(CommandContext& ctx, Facilities& facilities, WebPage& page, QObject* parent)
    : QObject(parent), ctx_(ctx), facilities_(facilities), page_(page) {}

void Bridge::answer(const QString& id, const CommandReply& result) {
  if (result.ok()) {
    Q_EMIT reply(id, true, QString::fromStdString(to_json_text(result.value())));
  } else {
    // A rejection always reaches the page as a plain JSON string.
    Q_EMIT reply(id, false, QString::fromStdString(to_json_text(nlohmann::json(result.error()))));
  }
}

void Bridge::send_event(std::string_view name, const nlohmann::ordered_json& payload) {
  Q_EMIT event(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())),
               QString::fromStdString(to_json_text(payload)));
}

void Bridge::call(const QString& id, const QString& kind, const QString& name, const QString& argsJson) {
  // The commands are reachable only from the embedded page: navigation away is
  // refused, and this check covers whatever is showing at the moment of the call.
  if (page_.current_origin() != page_.trusted_origin()) {
    answer(id, CommandReply::failure("calls are only accepted from the embedded page"));
    return;
  }
  // Every value from the page enters here: one nested too deeply is refused
  // before anything handles it; text that is no JSON stands for no arguments.
  nlohmann::json args = nlohmann::json::object();
  try {
    args = parse_json_within_depth(argsJson.toStdString());
  } catch (const JsonTooDeep& e) {
    answer(id, CommandReply::failure(fmt::format("invalid args for command `{}`: {}", name.toStdString(), e.what())));
    return;
  } catch (const nlohmann::json::exception&) {
    // no JSON: the empty object stays
  }

  if (kind == QLatin1String("command")) {
    QPointer<Bridge> self(this);
    bool handled = invoke_handler(ctx_, name.toStdString(), std::move(args), [self, id](CommandReply result) {
      if (self) self->answer(id, result);
    });
    if (!handled) answer(id, CommandReply::failure("unknown command " + name.toStdString()));
    return;
  }
  if (kind == QLatin1String("facility")) {
    QPointer<Bridge> self(this);
    facilities_.call(name.toStdString(), args, page_, [self, id](CommandReply result) {
      if (self) self->answer(id, result);
    });
    return;
  }
  answer(id, CommandReply::failure("unknown call kind " + kind.toStdString()));
}

}  // namespace halvicor::shell
