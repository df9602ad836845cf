/*
 * Lets the page fetch over HTTP and cancel a fetch by its request id. The fetch handler reads its
 * arguments, registers a cancel flag and starts a coroutine; that runs the blocking perform_http
 * through the runtime, removes the flag and posts the reply to the main thread. The cancel handler
 * only raises the flag, so the fetch still gives its own answer. Both handlers and the running
 * fetches share one InFlight through a shared pointer.
 */
#include "facilities/http_facility.hpp"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

#include "app/command_args.hpp"
#include "app/permissions.hpp"
#include "base/base64.hpp"

namespace halvicor::facilities {
namespace {

using nlohmann::json;

// Cancellation flags of the fetches in flight, by the page's request id.
class InFlight {
 public:
  std::shared_ptr<std::atomic<bool>> start(const std::string& rid) {
    std::lock_guard lock(mutex_);
    auto flag = std::make_shared<std::atomic<bool>>(false);
    flags_[rid] = flag;
    return flag;
  }
  void finish(const std::string& rid, const std::shared_ptr<std::atomic<bool>>& flag) {
    std::lock_guard lock(mutex_);
    auto it = flags_.find(rid);
    // The id may have been reused meanwhile; the comparison keeps an older fetch from removing the
    // newer one's flag.
    if (it != flags_.end() && it->second == flag) flags_.erase(it);
  }
  bool cancel(const std::string& rid) {
    std::lock_guard lock(mutex_);
    auto it = flags_.find(rid);
    if (it == flags_.end()) return false;
    it->second->store(true);
    return true;
  }

 private:
  // Guards the map only; a running transfer reads its atomic flag without this lock.
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<std::atomic<bool>>> flags_;
};

std::string request_id(const json& args, std::string_view operation) {
  auto it = args.find("rid");
  // The number 7 and the text "7" name the same fetch.
  if (it != args.end() && it->is_number_integer()) return std::to_string(it->get<long long>());
  return read_arg<std::string>(args, "rid", operation);
}

HttpRequest read_request(const json& args) {
  HttpRequest request;
  request.url = read_arg<std::string>(args, "url", "http|fetch");
  request.method = read_optional_arg<std::string>(args, "method", "http|fetch").value_or("GET");
  if (auto headers = args.find("headers"); headers != args.end() && headers->is_array()) {
    for (const auto& pair : *headers) {
      if (pair.is_array() && pair.size() == 2 && pair[0].is_string() && pair[1].is_string()) {
        request.headers.emplace_back(pair[0].get<std::string>(), pair[1].get<std::string>());
      }
    }
  }
  auto body = args.find("body");
  if (body == args.end() || body->is_null()) return request;
  // The first key found decides: text, then base64, then multipart. With none of them the request
  // goes out without a body.
  if (body->contains("text")) {
    request.body = read_arg<std::string>(*body, "text", "http|fetch");
  } else if (body->contains("base64")) {
    auto bytes = decode_base64(read_arg<std::string>(*body, "base64", "http|fetch"));
    if (!bytes) throw ArgError("invalid args `body` for command `http|fetch`: the body is not Base64");
    request.body = std::move(*bytes);
  } else if (body->contains("multipart")) {
    for (const auto& field : body->at("multipart")) {
      MultipartField part;
      part.name = read_arg<std::string>(field, "name", "http|fetch");
      if (field.contains("base64")) {
        auto bytes = decode_base64(read_arg<std::string>(field, "base64", "http|fetch"));
        if (!bytes) throw ArgError("invalid args `body` for command `http|fetch`: a file part is not Base64");
        part.data = std::move(*bytes);
        // A filename is what makes the part a file, so one is filled in when the page gave none;
        // text parts leave it unset.
        part.filename = read_optional_arg<std::string>(field, "filename", "http|fetch").value_or("file");
        part.content_type = read_optional_arg<std::string>(field, "contentType", "http|fetch").value_or("");
      } else {
        part.data = read_arg<std::string>(field, "text", "http|fetch");
      }
      request.multipart.push_back(std::move(part));
    }
  }
  return request;
}

// The body can be any bytes, which a JSON string cannot carry, hence Base64. Headers go as pairs,
// not as an object, to keep their order and repeated names.
json response_json(const HttpResponse& response) {
  json headers = json::array();
  for (const auto& [name, value] : response.headers) headers.push_back(json::array({name, value}));
  return {
      {"status", response.status}, {"url", response.url}, {"headers", headers}, {"body", encode_base64(response.body)}};
}

}  // namespace

HttpOptions default_http_options() {
  HttpOptions options;
#ifdef HALVICOR_TEST_HOOKS
  if (const char* ca = std::getenv("HALVICOR_TEST_CA_FILE"); ca != nullptr && *ca != '\0') options.extra_ca_file = ca;
#endif
  return options;
}

void register_http_facility(FacilityHost& host, CommandContext& ctx, const PermissionTable& permissions,
                            HttpOptions options) {
  auto in_flight = std::make_shared<InFlight>();
  // Without an http scope the list is empty, no pattern matches and perform_http refuses every
  // address.
  auto patterns = permissions.scopes.contains("http") ? permissions.scopes.at("http") : std::vector<std::string>{};
  UrlScope in_scope = [patterns](const std::string& url) {
    return std::any_of(patterns.begin(), patterns.end(),
                       [&](const std::string& pattern) { return matches_scope_pattern(pattern, url); });
  };

  host.add("http|fetch", [&ctx, in_flight, in_scope, options](const json& args, Responder respond) {
    auto rid = request_id(args, "http|fetch");
    auto request = read_request(args);
    // Registered after the arguments are read: a read that throws leaves no flag behind, and
    // FacilityHost::call turns the ArgError into the reply.
    auto cancelled = in_flight->start(rid);
    asio::co_spawn(
        ctx.runtime.executor(),
        [&ctx, in_flight, in_scope, options, rid, cancelled, request = std::move(request),
         respond = std::move(respond)]() mutable -> asio::awaitable<void> {
          CommandReply reply = CommandReply::failure("request failed");
          try {
            auto result = co_await ctx.runtime.blocking(
                [&] { return perform_http(std::move(request), *cancelled, in_scope, options); });
            reply = result.ok() ? CommandReply(response_json(result.value())) : CommandReply::failure(result.error());
          } catch (const std::exception& e) {
            reply = CommandReply::failure(std::string("request failed: ") + e.what());
          }
          // Done before the reply is posted, so the id is free once the page hears the answer.
          in_flight->finish(rid, cancelled);
          ctx.app.post_to_main(
              [respond = std::move(respond), reply = std::move(reply)]() mutable { respond(std::move(reply)); });
        },
        asio::detached);
  });

  // Answers whether a fetch with this id was in flight; true does not promise that it stops, as
  // the transfer may be ending already.
  host.add_sync("http|fetch_cancel", [in_flight](const json& args) {
    return CommandReply(json(in_flight->cancel(request_id(args, "http|fetch_cancel"))));
  });
}

}  // namespace halvicor::facilities
