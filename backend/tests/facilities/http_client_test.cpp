/*
 * Drives perform_http against two real HTTPS servers on loopback and checks what arrives at the
 * server and what comes back to the caller. The fixture creates the certificates, binds both
 * ports, registers the routes and only then starts the listening threads; the tests adjust the
 * shared options before they fetch. An echo route returns the request it saw as JSON, which is how
 * the tests learn what a redirect kept or dropped. Other routes misbehave on purpose, by size, by
 * time or by redirect target, to reach the limits and their error texts.
 */
#include "facilities/http_client.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <atomic>
#include <future>
#include <nlohmann/json.hpp>
#include <thread>

#include "support/https_server.hpp"
#include "support/listen_in_background.hpp"
#include "support/temp_folder.hpp"
#ifdef _WIN32
#include "support/wine.hpp"
#endif

namespace halvicor::facilities {
namespace {

// Whether the resolver turns "localhost" into 127.0.0.1, where the servers listen.
bool localhost_is_loopback() {
  asio::io_context io;
  asio::ip::tcp::resolver resolver(io);
  asio::error_code error;
  // The overload with an error code reports a failed lookup here instead of throwing, so it simply
  // counts as no.
  const auto found = resolver.resolve("localhost", "", error);
  if (error) return false;
  const auto loopback = asio::ip::make_address_v4("127.0.0.1");
  // One match is enough: the name may also resolve to other addresses, such as the IPv6 loopback.
  return std::any_of(found.begin(), found.end(),
                     [&](const auto& entry) { return entry.endpoint().address() == loopback; });
}

// The servers are addressed by name, not by address: given a CA file, libcurl's
// Schannel back end matches the certificate against the host's DNS names only.
std::string origin(int port) { return "https://localhost:" + std::to_string(port); }

// Two HTTPS servers on loopback (two origins: two ports) with the test CA.
class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    options_.extra_ca_file = pki_.ca_file.string();
    for (auto* server : {&first_, &second_}) {
      *server =
          std::make_unique<httplib::SSLServer>(pki_.certificate_file.string().c_str(), pki_.key_file.string().c_str());
    }
    // Binding comes before listening so that the port numbers are known when the first address is
    // built. The system picks free ports, so parallel runs do not collide.
    first_port_ = first_->bind_to_any_port("127.0.0.1");
    second_port_ = second_->bind_to_any_port("127.0.0.1");
    // A header that was not sent shows up as an empty string, which the redirect test relies on.
    auto echo = [](const httplib::Request& req, httplib::Response& res) {
      nlohmann::json seen{
          {"method", req.method}, {"authorization", req.get_header_value("Authorization")}, {"body", req.body}};
      for (const auto& [name, file] : req.files) {
        // Part contents travel as hex because they may hold bytes that are not UTF-8, which the
        // JSON dump would reject by throwing.
        std::string hex;
        for (unsigned char c : file.content) hex += fmt::format("{:02x}", c);
        seen["parts"][name] = {{"filename", file.filename}, {"hex", hex}, {"type", file.content_type}};
      }
      res.set_content(seen.dump(), "application/json");
    };
    for (auto* server : {first_.get(), second_.get()}) {
      server->Get("/echo", echo);
      server->Post("/echo", echo);
    }
    first_->Get("/same-origin", [](const auto&, auto& res) { res.set_redirect("/echo", 302); });
    first_->Get("/other-origin",
                [this](const auto&, auto& res) { res.set_redirect(origin(second_port_) + "/echo", 302); });
    // The target is to be refused by the scope check, so no server is needed behind it.
    first_->Get("/to-plain-http", [](const auto&, auto& res) { res.set_redirect("http://127.0.0.1:1/echo", 302); });
    first_->Post("/see-other", [](const auto&, auto& res) { res.set_redirect("/echo", 303); });
    first_->Get("/loop", [](const auto&, auto& res) { res.set_redirect("/loop", 302); });
    first_->Get("/big", [](const auto&, auto& res) { res.set_content(std::string(4096, 'x'), "text/plain"); });
    first_->Get("/to-credentials",
                [](const auto&, auto& res) { res.set_redirect("http://user:pw@127.0.0.1:1/echo?token=t#f", 302); });
    // Announces 10 MB and would send them.
    first_->Get("/announced-large", [](const auto&, auto& res) {
      // Giving the total length makes the server send it as Content-Length ahead of the body.
      res.set_content_provider(10'000'000, "application/octet-stream",
                               [](std::size_t, std::size_t length, httplib::DataSink& sink) {
                                 const std::string piece(std::min<std::size_t>(length, 4096), 'x');
                                 return sink.write(piece.data(), piece.size());
                               });
    });
    // Two bytes every 0.3 s, for as long as the client reads: never stalled, never done.
    first_->Get("/trickle", [](const auto&, auto& res) {
      // Chunked, so no length is announced and the client cannot refuse it by size up front.
      res.set_chunked_content_provider("application/octet-stream", [](std::size_t, httplib::DataSink& sink) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return sink.write("xx", 2);
      });
    });
    // Answers once the test lets it (at the latest after 60 s), saying when it is reached.
    first_->Get("/slow", [this, may_answer = slow_may_answer_.get_future().share()](const auto&, auto& res) {
      // A promise can be set once, so a test may request this route one time only.
      slow_reached_.set_value();
      may_answer.wait_for(std::chrono::seconds(60));
      // Set before the answer is sent, so a test can tell whether the request ended earlier.
      slow_answered_ = true;
      res.set_content("late", "text/plain");
    });
    first_->Get("/missing", [](const auto&, auto& res) {
      res.status = 404;
      res.set_content(R"({"error":{"code":"NOT_FOUND"}})", "application/json");
    });
    threads_.push_back(::halvicor::testing::listen_in_background(*first_, first_port_));
    threads_.push_back(::halvicor::testing::listen_in_background(*second_, second_port_));
    // Comes after the threads are started; a fatal failure here still runs TearDown, which joins
    // them.
    ASSERT_TRUE(localhost_is_loopback()) << "\"localhost\" does not resolve to 127.0.0.1 on this machine";
  }

  void TearDown() override {
    // Both servers must stop before the joins, which would otherwise wait for listening loops that
    // do not end.
    first_->stop();
    second_->stop();
    for (auto& t : threads_) t.join();
  }

  std::string url(const std::string& path) const { return origin(first_port_) + path; }

  // Runs a request that nobody cancels, with only https addresses in scope and the options as the
  // test has left them.
  Result<HttpResponse> fetch(HttpRequest request) {
    std::atomic<bool> cancelled{false};
    auto https_only = [](const std::string& u) { return u.starts_with("https://"); };
    return perform_http(std::move(request), cancelled, https_only, options_);
  }

  // Needs a successful result with a JSON body, so the tests assert ok() first.
  static nlohmann::json seen(const Result<HttpResponse>& r) { return nlohmann::json::parse(r.value().body); }

  // Members are built in this order: pki_ writes into the folder, so folder_ must stand before it.
  testing::TempFolder folder_;
  testing::TestPki pki_{folder_.path()};
  HttpOptions options_;
  std::unique_ptr<httplib::SSLServer> first_;
  std::unique_ptr<httplib::SSLServer> second_;
  int first_port_ = 0;
  int second_port_ = 0;
  std::vector<std::thread> threads_;
  std::promise<void> slow_reached_;
  std::promise<void> slow_may_answer_;
  // Atomic because a server thread writes it while the test thread reads it.
  std::atomic<bool> slow_answered_{false};
};

HttpRequest get(std::string url) {
  HttpRequest request;
  request.url = std::move(url);
  request.headers = {{"Authorization", "Bearer token-1"}, {"X-Device-Id", "d-1"}};
  return request;
}

TEST_F(HttpClientTest, CredentialsFollowARedirectOnlyWithinTheOrigin) {
  auto same = fetch(get(url("/same-origin")));
  ASSERT_TRUE(same.ok()) << same.error();
  EXPECT_EQ(seen(same)["authorization"], "Bearer token-1");
  // The answer carries the address reached after the redirect, not the one asked for.
  EXPECT_EQ(same.value().url, url("/echo"));

  auto other = fetch(get(url("/other-origin")));
  ASSERT_TRUE(other.ok()) << other.error();
  EXPECT_EQ(other.value().status, 200);
  // Same host, but the port differs, and that alone makes it another origin.
  EXPECT_EQ(seen(other)["authorization"], "");
}

TEST_F(HttpClientTest, RedirectsOutsideTheScopeOrWithoutEndAreRefused) {
  auto plain = fetch(get(url("/to-plain-http")));
  ASSERT_FALSE(plain.ok());
  EXPECT_EQ(plain.error(), "http://127.0.0.1:1/echo is outside the allowed scope");

  auto loop = fetch(get(url("/loop")));
  ASSERT_FALSE(loop.ok());
  // The error names the address the request began with.
  EXPECT_EQ(loop.error(), "too many redirects from " + url("/loop"));
}

TEST_F(HttpClientTest, SeeOtherContinuesAsGetWithoutTheBody) {
  HttpRequest post = get(url("/see-other"));
  post.method = "POST";
  post.body = R"({"a":1})";
  post.headers.emplace_back("Content-Type", "application/json");
  auto answer = fetch(post);
  ASSERT_TRUE(answer.ok()) << answer.error();
  // The echo route takes both methods, so a repeated POST would succeed too and only the echoed
  // method shows the difference.
  EXPECT_EQ(seen(answer)["method"], "GET");
  EXPECT_EQ(seen(answer)["body"], "");
}

TEST_F(HttpClientTest, MultipartFormCarriesTextAndFileParts) {
  HttpRequest post = get(url("/echo"));
  post.method = "POST";
  // A part without a file name is a text field. The explicit length 10 keeps the NUL inside the
  // image from ending the string: one byte, "PNG", NUL and "bytes".
  post.multipart = {{"title", "Cannot connect", std::nullopt, ""},
                    {"image", std::string("\x89PNG\0bytes", 10), "shot.png", "image/png"}};
  auto answer = fetch(post);
  ASSERT_TRUE(answer.ok()) << answer.error();
  auto parts = seen(answer)["parts"];
  EXPECT_EQ(parts["title"]["hex"], "43616e6e6f7420636f6e6e656374");  // "Cannot connect"
  EXPECT_EQ(parts["image"]["filename"], "shot.png");
  EXPECT_EQ(parts["image"]["type"], "image/png");
  EXPECT_EQ(parts["image"]["hex"], "89504e47006279746573");  // the NUL byte survives
}

TEST_F(HttpClientTest, ErrorAnswersAreAnswersAndLimitsAreFailures) {
  auto missing = fetch(get(url("/missing")));
  ASSERT_TRUE(missing.ok()) << missing.error();
  EXPECT_EQ(missing.value().status, 404);

  // Set after the first fetch, so it binds only the second, whose 4096 bytes exceed it.
  options_.max_body_bytes = 1000;
  auto big = fetch(get(url("/big")));
  ASSERT_FALSE(big.ok());
  EXPECT_EQ(big.error(), "the answer from " + url("/big") + " is larger than 1000 bytes");
}

TEST_F(HttpClientTest, AnAnnouncedLengthOverTheLimitIsRefusedBeforeTheBody) {
  options_.max_body_bytes = 1000;
  bool started = false;
  std::size_t read = 0;
  HttpRequest request = get(url("/announced-large"));
  request.on_body_start = [&](auto) { started = true; };
  request.on_body_piece = [&](std::size_t bytes) { read += bytes; };
  auto answer = fetch(request);
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), "the answer from " + url("/announced-large") + " is larger than 1000 bytes");
  // Neither callback may have run: the announced 10,000,000 bytes already exceed the limit of
  // 1000.
  EXPECT_FALSE(started);
  EXPECT_EQ(read, 0U);
}

TEST_F(HttpClientTest, AnAnswerThatNeverStallsNorEndsIsCutOffAtTheOverallLimit) {
  // At two bytes every 0.3 s only a handful arrive within this second, so it is the time that ends
  // the request and not the size.
  options_.overall_timeout = std::chrono::seconds(1);
  auto answer = fetch(get(url("/trickle")));
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), "the answer from " + url("/trickle") + " took longer than 1 seconds");
}

// Error texts reach the page and the log: an address's user part, password,
// query and fragment (which may carry tokens) never appear in them.
TEST_F(HttpClientTest, ErrorTextsLeaveOutUserPartQueryAndFragment) {
  auto redirected = fetch(get(url("/to-credentials")));
  ASSERT_FALSE(redirected.ok());
  EXPECT_EQ(redirected.error(), "http://127.0.0.1:1/echo is outside the allowed scope");

  std::atomic<bool> cancelled{false};
  auto unreachable = perform_http(
      get("https://user:pw@127.0.0.1:1/x?token=t#f"), cancelled, [](const auto&) { return true; }, options_);
  ASSERT_FALSE(unreachable.ok());
  // Only the start is compared, the part that is built from the address; the reason for the
  // failure follows it.
  EXPECT_TRUE(unreachable.error().starts_with("request to https://127.0.0.1:1/x failed: ")) << unreachable.error();
}

TEST_F(HttpClientTest, UntrustedCertificateFails) {
  // Without the test CA nothing vouches for the server's certificate.
  options_.extra_ca_file.reset();
  auto answer = fetch(get(url("/echo")));
#ifdef _WIN32
  // Without a CA file libcurl leaves the check to Schannel, which Wine's does
  // not make: there the untrusted server is accepted.
  if (testing::windows_or_wine(false, true)) {
    EXPECT_TRUE(answer.ok()) << "Wine's Schannel now checks the server certificate: " << answer.error();
    return;
  }
#endif
  ASSERT_FALSE(answer.ok());
  EXPECT_TRUE(answer.error().starts_with("request to " + url("/echo") + " failed: ")) << answer.error();
}

TEST_F(HttpClientTest, CancellationEndsARunningRequest) {
  std::atomic<bool> cancelled{false};
  std::thread canceller([&, reached = slow_reached_.get_future()] {
    // Waits until the handler has been entered, so the flag is raised during a running request and
    // not before it.
    reached.wait_for(std::chrono::seconds(60));
    cancelled = true;
  });
  auto answer = perform_http(
      get(url("/slow")), cancelled, [](const auto&) { return true; }, options_);
  canceller.join();
  // Must be checked before the handler is released below, which lets it set the flag.
  EXPECT_FALSE(slow_answered_) << "the request ended only when the server answered";
  // Stands before the assertions that may leave the test early; otherwise the handler could hold
  // up TearDown for the rest of its 60 s.
  slow_may_answer_.set_value();
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), "request cancelled");
}

TEST(UrlOrigin, MakesDefaultPortsExplicit) {
  EXPECT_EQ(url_origin("https://api.example/x?y"), "https://api.example:443");
  EXPECT_EQ(url_origin("https://api.example:443/"), "https://api.example:443");
  EXPECT_EQ(url_origin("http://api.example/"), "http://api.example:80");
  EXPECT_NE(url_origin("https://api.example:8443/"), url_origin("https://api.example/"));
  // Text without an origin gives an empty string, not an error.
  EXPECT_EQ(url_origin("not a url"), "");
}

}  // namespace
}  // namespace halvicor::facilities
