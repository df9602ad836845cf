// halvicor-invoke: the program's start-up, dispatcher and runtime without a
// window. Reads one request per line: {"cmd": NAME, "args": {...}} for a
// command, or {"facility": "facility|operation", "args": {...}} for the store and
// HTTP facilities (checked against the permission table as the program checks
// the page's calls); an optional "id" is echoed. Prints {"reply": ...} or
// {"error": "..."} per call and {"event": NAME, "payload": ...} per event.
// Ends once input is closed and every call has answered, or at once when a
// command ends or restarts the program: {"exit": CODE} or {"restart": true}
// is then its last line and CODE its exit status. The system asking it to end
// (SIGTERM, SIGINT, SIGHUP; a console's control events on Windows) runs the
// program's exit clean-up first and ends it the same way.
#include <cstdlib>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "app/command_context.hpp"
#include "app/config_startup.hpp"
#include "app/json_depth.hpp"
#include "app/panic.hpp"
#include "app/permissions.hpp"
#include "facilities/http_facility.hpp"
#include "facilities/store_facility.hpp"
#include "invoke_app.hpp"
#include "log/core_log.hpp"
#include "main_loop.hpp"
#include "platform/exit_requests.hpp"
#include "platform/user_data_dir.hpp"
#include "program/dispatcher.hpp"
#include "program/exit_cleanup.hpp"
#include "program/startup.hpp"

namespace {

using halvicor::invoke::MainLoop;
using halvicor::invoke::Output;
using nlohmann::json;
// Output lines keep the order of the reply's keys.
using Line = nlohmann::ordered_json;

struct Driver {
  MainLoop& loop;
  Output& out;
  halvicor::CommandContext& ctx;
  const halvicor::AppConfig& config;
  halvicor::facilities::FacilityHost& facilities;
  int pending = 0;
  bool input_closed = false;

  void finish_if_done() {
    if (input_closed && pending == 0) loop.quit();
  }

  void answer(const json& id, Line line) {
    if (!id.is_null()) line["id"] = id;
    out.line(line);
  }

  // The answer of a pending call. The reply is moved into its line: a listing
  // of hundreds of processes is not worth copying once more before printing.
  void deliver(const json& id, halvicor::CommandReply reply) {
    --pending;
    Line line = Line::object();
    if (reply.ok()) {
      line["reply"] = std::move(reply).value();
    } else {
      line["error"] = reply.error();
    }
    answer(id, std::move(line));
    finish_if_done();
  }

  void handle(const std::string& text) {
    // The same depth limit as the page's calls; the request's own object
    // counts as a level. Every part of it is moved, never copied.
    json request;
    try {
      request = halvicor::parse_json_within_depth(text);
    } catch (const std::exception& e) {
      answer(nullptr, {{"error", std::string("invalid request: ") + e.what()}});
      return;
    }
    auto take = [&request](const char* key, json otherwise) {
      return request.is_object() && request.contains(key) ? std::move(request[key]) : otherwise;
    };
    json id = take("id", nullptr);
    if (request.is_object() && request.contains("facility") && request["facility"].is_string()) {
      call_facility(id, request["facility"].get<std::string>(), take("args", json::object()));
      return;
    }
    if (!request.is_object() || !request.contains("cmd") || !request["cmd"].is_string()) {
      answer(id, {{"error", "invalid request: expected {\"cmd\": NAME, \"args\": {...}}"}});
      return;
    }
    auto name = request["cmd"].get<std::string>();
    json args = take("args", json::object());
    ++pending;
    bool handled = halvicor::invoke_handler(
        ctx, name, std::move(args), [this, id](halvicor::CommandReply reply) { deliver(id, std::move(reply)); });
    if (!handled) {
      --pending;
      answer(id, {{"error", "unknown command " + name}});
    }
  }

  void call_facility(const json& id, const std::string& name, const json& args) {
    auto bar = name.find('|');
    auto facility = name.substr(0, bar);
    auto operation = bar == std::string::npos ? std::string() : name.substr(bar + 1);
    auto url = halvicor::scoped_url(facility, args);
    constexpr std::string_view kOrigin = "app://localhost";
    auto refusal = halvicor::refuse_facility_call(
        config.permissions, kOrigin,
        {"main", kOrigin, facility, operation, url ? std::optional<std::string_view>(*url) : std::nullopt});
    if (refusal) {
      answer(id, {{"error", *refusal}});
      return;
    }
    ++pending;
    facilities.call(name, args, [this, id](halvicor::CommandReply reply) { deliver(id, std::move(reply)); });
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
  const auto config = halvicor::build_config_on_large_stack();
  halvicor::facilities::FacilityHost facilities;
  halvicor::facilities::register_store_facility(facilities, halvicor::platform::user_data_directory(config.identifier));
  halvicor::facilities::register_http_facility(facilities, ctx, config.permissions,
                                               halvicor::facilities::default_http_options());
  Driver driver{loop, out, ctx, config, facilities};

  loop.post([&] {
    auto ready = halvicor::setup_hook(app, state);
    if (!ready.ok()) halvicor::panic("setup failed: " + ready.error());
  });

  auto exit_requests = halvicor::platform::ExitRequestWatch::start([&](const halvicor::platform::ExitRequest& request) {
    loop.post([&state, &app, request] {
      halvicor::append_core_log("exit: asked by the system (" + request.name + ")");
      halvicor::exit_cleanup(state);
      app->request_exit(request.exit_code);
    });
  });
  if (!exit_requests.ok()) halvicor::panic("the system's requests to end go unwatched: " + exit_requests.error());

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
  if (auto code = app->ending()) {
    // Input may still be open: end as the program would, without waiting for it.
    runtime.shutdown();
    std::cout.flush();
    std::_Exit(*code);
  }
  reader.join();
  runtime.shutdown();
  return 0;
}
