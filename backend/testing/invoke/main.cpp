// halvicor-invoke: the program's start-up, dispatcher and runtime without a
// window. Reads {"cmd": NAME, "args": {...}} lines (an optional "id" is echoed),
// prints {"reply": ...} or {"error": "..."} per call and
// {"event": NAME, "payload": ...} per event. Ends once input is closed and every
// call has answered.
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "app/command_context.hpp"
#include "app/dispatcher.hpp"
#include "app/startup.hpp"
#include "invoke_app.hpp"
#include "main_loop.hpp"

namespace {

using halvicor::invoke::MainLoop;
using halvicor::invoke::Output;
using nlohmann::json;

struct Driver {
  MainLoop& loop;
  Output& out;
  halvicor::CommandContext& ctx;
  int pending = 0;
  bool input_closed = false;

  void finish_if_done() {
    if (input_closed && pending == 0) loop.quit();
  }

  void answer(const json& id, json line) {
    if (!id.is_null()) line["id"] = id;
    out.line(line);
  }

  void handle(const std::string& text) {
    json request;
    try {
      request = json::parse(text);
    } catch (const json::exception& e) {
      answer(nullptr, {{"error", std::string("invalid request: ") + e.what()}});
      return;
    }
    json id = request.is_object() && request.contains("id") ? request["id"] : json(nullptr);
    if (!request.is_object() || !request.contains("cmd") || !request["cmd"].is_string()) {
      answer(id, {{"error", "invalid request: expected {\"cmd\": NAME, \"args\": {...}}"}});
      return;
    }
    auto name = request["cmd"].get<std::string>();
    json args = request.contains("args") ? request["args"] : json::object();
    ++pending;
    bool handled = halvicor::invoke_handler(ctx, name, std::move(args), [this, id](halvicor::CommandReply reply) {
      --pending;
      answer(id, reply.ok() ? json{{"reply", reply.value()}} : json{{"error", reply.error()}});
      finish_if_done();
    });
    if (!handled) {
      --pending;
      answer(id, {{"error", "unknown command " + name}});
    }
  }
};

}  // namespace

int main() {
  halvicor::begin_startup();

  MainLoop loop;
  Output out;
  halvicor::SdkState state;
  halvicor::Runtime runtime;
  auto app = std::make_shared<halvicor::invoke::InvokeApp>(loop, out);
  halvicor::CommandContext ctx{*app, state, runtime};
  Driver driver{loop, out, ctx};

  loop.post([&] { halvicor::setup_hook(app, state); });

  std::thread reader([&] {
    std::string line;
    while (std::getline(std::cin, line)) {
      if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
      loop.post([&driver, line] { driver.handle(line); });
    }
    loop.post([&driver] {
      driver.input_closed = true;
      driver.finish_if_done();
    });
  });

  loop.run();
  reader.join();
  runtime.shutdown();
  return 0;
}
