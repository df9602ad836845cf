/*
 * Drives a Bridge through a real QWebChannel whose other end is an in-memory page, and compares
 * every message that page receives, in order. SetUp makes the channel's handshake, which call()
 * needs for its method number. A call runs through the channel and the bridge into the routes,
 * where on_call_ decides when and how it is answered; page_sees() then takes what came back as
 * short texts. An answer given during the call can be the call's own response, while a later one
 * follows by the reply signal. No event loop runs, so messages have to arrive within the step that
 * causes them.
 */
#include "shell/bridge.hpp"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWebChannel>
#include <QWebChannelAbstractTransport>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using halvicor::CommandReply;
using halvicor::Responder;
using halvicor::shell::Bridge;
using halvicor::shell::BridgeRoutes;
using nlohmann::json;

// Message types of the web channel's protocol, as the page's script sends
// and reads them.
enum Type { kSignal = 1, kInit = 3, kInvoke = 6, kConnectToSignal = 7, kResponse = 10 };

// The page's end of the channel: what the back end sends arrives here in order.
class PageEnd final : public QWebChannelAbstractTransport {
 public:
  void sendMessage(const QJsonObject& message) override { received.push_back(message); }
  // Emitting this signal is how a transport hands the channel a message, so the channel handles it
  // before send() returns.
  void send(const QJsonObject& message) { Q_EMIT messageReceived(message, this); }

  std::vector<QJsonObject> received;
};

// What the page sees of one step: a response to call `id`, or a signal.
std::string seen(const QJsonObject& message, int reply_signal, int event_signal) {
  // QJsonDocument writes only arrays and objects, so a single value is wrapped in an array and the
  // two brackets are cut off again: true becomes [true] and then true.
  const auto data = [](const QJsonValue& value) {
    const auto text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).toStdString();
    return text.substr(1, text.size() - 2);
  };
  switch (message["type"].toInt()) {
    case kResponse:
      return "response " + std::to_string(message["id"].toInt()) + " " + data(message["data"]);
    case kSignal: {
      const int signal = message["signal"].toInt();
      // Signals travel as numbers, so the names come from those learned in SetUp; any other signal
      // stands out as "signal ".
      const char* name = signal == reply_signal ? "reply " : signal == event_signal ? "event " : "signal ";
      return name + data(message["args"]);
    }
    default:
      return "other";
  }
}

// A bridge on a web channel, driven the way the page drives it. The routes
// answer as each test tells them to.
class BridgeOverChannel : public ::testing::Test {
 protected:
  void SetUp() override {
    bridge_ = std::make_unique<Bridge>(BridgeRoutes{
        .from_embedded_page = [this] { return embedded_; },
        .command =
            [this](std::string_view name, json args, Responder respond) {
              // Returning false tells the bridge that no such command exists. The responder is
              // dropped unused and nothing is recorded, so the refusal the page sees is the
              // bridge's own.
              if (name == "unknown") return false;
              routed_.push_back("command " + std::string(name) + " " + args.dump());
              // Runs inside the route, so an answer given here comes before the page's call has
              // returned.
              on_call_(std::move(respond));
              return true;
            },
        .facility =
            [this](const std::string& name, const json& args, Responder respond) {
              routed_.push_back("facility " + name + " " + args.dump());
              on_call_(std::move(respond));
            },
    });
    // The object must be registered before the page's first message, because the reply to that
    // message lists the objects with their methods and signals.
    channel_.registerObject("halvicor", bridge_.get());
    channel_.connectTo(&page_);

    // Uses id 0, which leaves 1 for the first call. The reply describes each method and signal as
    // a name with its number, and the channel is addressed by those numbers.
    page_.send({{"type", kInit}, {"id", 0}});
    const auto info = page_.received.at(0)["data"].toObject()["halvicor"].toObject();
    for (const auto& entry : info["methods"].toArray()) {
      if (entry[0] == "call") call_method_ = entry[1].toInt();
    }
    for (const auto& entry : info["signals"].toArray()) {
      if (entry[0] == "reply") reply_signal_ = entry[1].toInt();
      if (entry[0] == "event") event_signal_ = entry[1].toInt();
    }
    for (int signal : {reply_signal_, event_signal_}) {
      // The channel forwards a signal only to a page that has connected to it; without this step
      // neither late answers nor events would arrive.
      page_.send({{"type", kConnectToSignal}, {"object", "halvicor"}, {"signal", signal}});
    }
    // Drops the handshake's reply, so a test's first look shows only its own steps.
    page_.received.clear();
  }

  // Sends one call as the page does, with the channel's own id for its response.
  void call(const QString& id, const QString& kind, const QString& name, const QString& args_json = "{}") {
    // Two ids travel with a call: the page's own text id comes back in the reply signal, while the
    // counted number marks the channel's response. The arguments go as JSON text for the bridge to
    // parse.
    page_.send({{"type", kInvoke},
                {"object", "halvicor"},
                {"method", call_method_},
                {"args", QJsonArray{id, kind, name, args_json}},
                {"id", ++exec_id_}});
  }

  // Everything the page has received since the last look.
  std::vector<std::string> page_sees() {
    std::vector<std::string> steps;
    for (const auto& message : page_.received) steps.push_back(seen(message, reply_signal_, event_signal_));
    page_.received.clear();
    return steps;
  }

  // Read again at each call, so a test can switch it between two calls.
  bool embedded_ = true;
  // By default the responder is dropped, which leaves a call without an answer.
  std::function<void(Responder)> on_call_ = [](const Responder&) {};
  std::vector<std::string> routed_;
  // Declared after the values its routes use and before the channel, so it is destroyed after the
  // channel and before those values.
  std::unique_ptr<Bridge> bridge_;

 private:
  PageEnd page_;
  QWebChannel channel_;
  int call_method_ = -1;
  int reply_signal_ = -1;
  int event_signal_ = -1;
  int exec_id_ = 0;
};

CommandReply path_reply() { return json("/var/log/halvicor.log"); }

TEST_F(BridgeOverChannel, AnAnswerGivenAtOnceIsTheCallsOwnResponse) {
  struct Case {
    const char* kind;
    const char* name;
    std::function<void(Responder)> answer;
    std::string page_sees;
  };
  // Holds the reply by value, since the answer is called long after this helper has returned.
  const auto with = [](CommandReply reply) { return [reply](const Responder& respond) { respond(reply); }; };
  const auto twice = [](const Responder& respond) {
    respond(path_reply());
    respond(CommandReply::failure("second"));
  };
  // The response numbers run through the whole table because one fixture serves every case, so
  // inserting a case shifts those after it. The data is a success flag and the value or error as
  // JSON text, hence the doubled quotes.
  const std::vector<Case> cases{
      {"command", "log_file_path", with(path_reply()), R"(response 1 [true,"\"/var/log/halvicor.log\""])"},
      {"command", "log_file_path", with(CommandReply::failure("no log")), R"(response 2 [false,"\"no log\""])"},
      {"facility", "window|is_visible", with(json(true)), R"(response 3 [true,"true"])"},
      {"facility", "window|is_visible", with(CommandReply::failure("hidden")), R"(response 4 [false,"\"hidden\""])"},
      {"command", "unknown", with(path_reply()), R"(response 5 [false,"\"unknown command unknown\""])"},
      {"plugin", "log_file_path", with(path_reply()), R"(response 6 [false,"\"unknown call kind plugin\""])"},
      // One answer per call: the first.
      {"command", "log_file_path", twice, R"(response 7 [true,"\"/var/log/halvicor.log\""])"},
  };
  for (const auto& c : cases) {
    on_call_ = c.answer;
    call("page-1", c.kind, c.name);
    EXPECT_EQ(page_sees(), std::vector<std::string>{c.page_sees}) << c.kind << " " << c.name;
  }
}

TEST_F(BridgeOverChannel, RefusedCallsReachNoRoute) {
  embedded_ = false;
  call("page-1", "command", "log_file_path");
  embedded_ = true;
  // 200 nested arrays exceed the 128 levels allowed. The refusal has to come before the route,
  // which would otherwise have recorded the call.
  call("page-2", "command", "log_line", QString::fromStdString(std::string(200, '[') + std::string(200, ']')));
  EXPECT_EQ(page_sees(),
            (std::vector<std::string>{
                R"(response 1 [false,"\"calls are only accepted from the embedded page\""])",
                R"(response 2 [false,"\"invalid args for command `log_line`: nested deeper than 128 levels\""])",
            }));
  EXPECT_TRUE(routed_.empty());
}

TEST_F(BridgeOverChannel, ArgumentsReachTheRouteAsJson) {
  on_call_ = [](const Responder& respond) { respond(json(nullptr)); };
  call("page-1", "command", "log_line", R"({"message":"hello"})");
  // Text that is not JSON is no refusal: the route gets an empty object in its place.
  call("page-2", "facility", "store|get", "no JSON");
  EXPECT_EQ(routed_, (std::vector<std::string>{R"(command log_line {"message":"hello"})", "facility store|get {}"}));
}

TEST_F(BridgeOverChannel, AnAnswerGivenLaterFollowsByTheReplySignal) {
  std::vector<Responder> waiting;
  on_call_ = [&](Responder respond) { waiting.push_back(std::move(respond)); };
  call("page-1", "command", "sdk_status");
  call("page-2", "facility", "dialog|open");
  // Each call returns at once with null, which tells the page that its answer is still to come.
  EXPECT_EQ(page_sees(), (std::vector<std::string>{"response 1 null", "response 2 null"}));

  // Answered in reverse order, so only the page's own id can tie each answer to its call.
  waiting.at(1)(CommandReply::failure("dialog busy"));
  waiting.at(0)(json{{"installed", true}});
  // One answer per call: a second one goes nowhere.
  waiting.at(0)(CommandReply::failure("again"));
  EXPECT_EQ(page_sees(), (std::vector<std::string>{
                             R"(reply ["page-2",false,"\"dialog busy\""])",
                             R"(reply ["page-1",true,"{\"installed\":true}"])",
                         }));
}

// Answers and events reach the page in the order they were given, whichever
// way each answer goes.
TEST_F(BridgeOverChannel, AnswersAndEventsKeepTheirOrder) {
  struct Case {
    const char* what;
    std::function<void(Bridge&, const Responder&)> run;
    std::vector<std::string> page_sees;
  };
  const auto event = [](Bridge& bridge, const char* line) { bridge.send_event("wg://log", json(line)); };
  const std::vector<Case> cases{
      {"an event before an answer given at once",
       [&](Bridge& bridge, const Responder& respond) {
         event(bridge, "line 1");
         respond(path_reply());
       },
       {R"(event ["wg://log","\"line 1\""])", R"(response 1 [true,"\"/var/log/halvicor.log\""])"}},
      {"an event after an answer given at once, while the call still runs",
       [&](Bridge& bridge, const Responder& respond) {
         event(bridge, "line 1");
         respond(path_reply());
         event(bridge, "line 2");
       },
       {R"(event ["wg://log","\"line 1\""])", R"(reply ["page-1",true,"\"/var/log/halvicor.log\""])",
        R"(event ["wg://log","\"line 2\""])", "response 2 null"}},
  };
  for (const auto& c : cases) {
    on_call_ = [&](const Responder& respond) { c.run(*bridge_, respond); };
    call("page-1", "command", "log_file_path");
    EXPECT_EQ(page_sees(), c.page_sees) << c.what;
  }

  // An earlier call's answer, given after this call's own while it runs.
  std::optional<Responder> earlier;
  on_call_ = [&](Responder respond) { earlier = std::move(respond); };
  call("page-0", "command", "sdk_status");
  // The call's own answer is given first and must arrive first, although the other belongs to an
  // older call. Both go by the reply signal, and the running call's response is null.
  on_call_ = [&](const Responder& respond) {
    respond(path_reply());
    (*earlier)(json(true));
  };
  call("page-1", "command", "log_file_path");
  EXPECT_EQ(page_sees(),
            (std::vector<std::string>{"response 3 null", R"(reply ["page-1",true,"\"/var/log/halvicor.log\""])",
                                      R"(reply ["page-0",true,"true"])", "response 4 null"}));
}

TEST_F(BridgeOverChannel, AnAnswerAfterTheBridgeIsGoneGoesNowhere) {
  std::optional<Responder> waiting;
  on_call_ = [&](Responder respond) { waiting = std::move(respond); };
  call("page-1", "command", "sdk_status");
  // The responder outlives the bridge here, so calling it must not reach into the destroyed
  // object.
  bridge_.reset();
  // Discards the call's null response and whatever the channel sends when its object goes, so the
  // last look shows only what the late answer caused.
  page_sees();
  (*waiting)(path_reply());
  EXPECT_EQ(page_sees(), std::vector<std::string>{});
}

}  // namespace
