// The stand-in core serves what the program and its tests rely on: real loopback
// proxies, traffic counters in the statistics client's format, a version line
// and scripted failures.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <asio/connect.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/read.hpp>
#include <asio/read_until.hpp>
#include <asio/write.hpp>
#include <map>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/child_process.hpp"
#include "platform/process_info.hpp"
#include "support/bin_dir.hpp"
#include "support/log_messages.hpp"
#include "support/scoped_env.hpp"

namespace halvicor {
namespace {

using asio::ip::tcp;
using nlohmann::json;
using testing::ScopedEnv;

// Port 0 lets the system choose an unused port. The probe closes on return, which leaves that
// number for a core to bind.
std::uint16_t free_port(asio::io_context& io) {
  tcp::acceptor probe(io, tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), 0));
  return probe.local_endpoint().port();
}

struct Ran {
  std::uint32_t code;
  std::string out;
};

// Runs the program to its end and keeps what it wrote to the one piped stream. A failed start
// throws, so callers see just the results of runs that took place.
Ran run_standin(const std::vector<std::string>& arguments) {
  auto child = platform::ChildProcess::start(
      testing::standin_xray(), arguments,
      {platform::ChildStream::null_device, platform::ChildStream::pipe, platform::ChildStream::null_device});
  if (!child.ok()) throw std::runtime_error(child.error());
  std::string out;
  char buffer[4096];
  // The pipe is emptied before the wait: a child blocked on a full pipe would never exit. A count
  // of zero is the end of the output, and a failed read ends the loop as well.
  for (auto count = child.value().output.read(buffer); count.ok() && count.value() > 0;
       count = child.value().output.read(buffer)) {
    out.append(buffer, count.value());
  }
  return {child.value().wait().value(), out};
}

// Echoes every connection back until its client stops sending.
class EchoServer {
 public:
  // The acceptor listens once it is constructed, so a client can connect before the thread reaches
  // its first accept. All calls are blocking ones, which is why nobody runs io_.
  EchoServer() : acceptor_(io_, tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), 0)) {
    thread_ = std::thread([this] {
      for (;;) {
        std::error_code ec;
        tcp::socket peer(io_);
        acceptor_.accept(peer, ec);
        if (ec) return;
        char buffer[1024];
        // Connections are served one at a time: the next is accepted only after a read on this one
        // reports an error, and the client's end of stream counts as one.
        for (;;) {
          auto count = peer.read_some(asio::buffer(buffer), ec);
          if (ec) break;
          asio::write(peer, asio::buffer(buffer, count), ec);
        }
      }
    });
  }
  ~EchoServer() {
    // Wakes the blocked accept, which a close from this thread would not.
    ::shutdown(acceptor_.native_handle(), SHUT_RDWR);
    // The thread uses acceptor_ and io_, so it has to end before the members are destroyed.
    thread_.join();
  }
  std::uint16_t port() const { return acceptor_.local_endpoint().port(); }

 private:
  asio::io_context io_;
  tcp::acceptor acceptor_;
  std::thread thread_;
};

// Reads exactly as many bytes as were sent, so it blocks until the whole echo is back. Sending is
// shut down only afterwards, which tells the other side that this conversation is over.
std::string exchange(tcp::socket& socket, const std::string& payload) {
  asio::write(socket, asio::buffer(payload));
  std::string echoed(payload.size(), '\0');
  asio::read(socket, asio::buffer(echoed));
  socket.shutdown(tcp::socket::shutdown_send);
  return echoed;
}

// Gives each test a core of its own with a SOCKS, an HTTP and a statistics port on loopback. Tests
// talk to the proxies through connect_to and read the counters through stats.
class StandinCoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::prepare_process();
    json config = {
        {"inbounds",
         {{{"tag", "socks"}, {"port", socks_port_}, {"listen", "127.0.0.1"}, {"protocol", "socks"}},
          {{"tag", "http"}, {"port", http_port_}, {"listen", "127.0.0.1"}, {"protocol", "http"}},
          {{"tag", "api"}, {"port", api_port_}, {"listen", "127.0.0.1"}, {"protocol", "dokodemo-door"}}}},
        {"outbounds", {{{"tag", "direct"}, {"protocol", "freedom"}}, {{"tag", "proxy"}, {"protocol", "vless"}}}}};
    auto started = platform::ChildProcess::start(testing::standin_xray(), {"run", "-c", "stdin:"});
    ASSERT_TRUE(started.ok()) << started.error();
    core_ = std::move(started.value());
    ASSERT_TRUE(core_.input.write_all(config.dump()).ok());
    // Ends the configuration: a reader that takes its input up to end of file would otherwise keep
    // waiting.
    core_.input.close();
    // A started process is not yet a listening one, so this polls until the statistics port
    // accepts. Each attempt takes a new socket, since one whose connect failed is not fit for
    // another try.
    ASSERT_TRUE(testing::eventually([&] {
      std::error_code ec;
      tcp::socket probe(io_);
      probe.connect(tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), api_port_), ec);
      return !ec;
    }));
  }
  // GoogleTest calls this even after a fatal failure in SetUp, so core_ may still be the
  // default-constructed one here.
  void TearDown() override {
    (void)core_.terminate(1);
    (void)core_.wait();
  }

  // Starts the same program a second time, now as the statistics client. A wrong exit code is only
  // recorded; output that is not JSON makes the parse throw.
  json stats() {
    auto ran = run_standin({"api", "statsquery", "--server=127.0.0.1:" + std::to_string(api_port_)});
    EXPECT_EQ(ran.code, 0U);
    return json::parse(ran.out);
  }

  tcp::socket connect_to(std::uint16_t port) {
    tcp::socket socket(io_);
    socket.connect(tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), port));
    return socket;
  }

  // Declared before the ports, whose initialisers already use it.
  asio::io_context io_;
  std::uint16_t socks_port_ = free_port(io_);
  std::uint16_t http_port_ = free_port(io_);
  std::uint16_t api_port_ = free_port(io_);
  platform::ChildProcess core_;
};

TEST_F(StandinCoreTest, CountsWhatItsProxiesCarryUnderTheProxyOutbound) {
  // Before any traffic both counters are listed by name but carry no "value".
  EXPECT_EQ(stats(), json::parse(R"({"stat": [{"name": "outbound>>>proxy>>>traffic>>>downlink"},
                                              {"name": "outbound>>>proxy>>>traffic>>>uplink"}]})"));
  EchoServer echo;

  auto via_socks = connect_to(socks_port_);
  // Greeting without authentication, then CONNECT to a host name the core resolves.
  std::string request = {5, 1, 0, 5, 1, 0, 3, 9};
  // Nine letters, as the length byte before them says.
  request += "localhost";
  // The port goes high byte first: 50000 is 0xC350 and is sent as 0xC3, 0x50.
  request += static_cast<char>(echo.port() >> 8);
  request += static_cast<char>(echo.port() & 0xFF);
  asio::write(via_socks, asio::buffer(request));
  // Two bytes answer the greeting and ten the CONNECT: four of header, four of IPv4 address and
  // two of port. Reading fewer would leave the rest in front of the echoed text.
  std::string replies(12, '\0');
  asio::read(via_socks, asio::buffer(replies));
  // Version 5 with "no authentication", then version 5 with "succeeded". The bound address and
  // port that follow are not compared.
  EXPECT_EQ(replies.substr(0, 4), std::string({5, 0, 5, 0}));
  EXPECT_EQ(exchange(via_socks, "hello through socks"), "hello through socks");

  auto via_http = connect_to(http_port_);
  asio::write(via_http, asio::buffer("CONNECT 127.0.0.1:" + std::to_string(echo.port()) + " HTTP/1.1\r\n\r\n"));
  std::string head;
  // Bytes read past the blank line would land in head too, so the comparison also demands that
  // nothing follows it.
  asio::read_until(via_http, asio::dynamic_buffer(head), "\r\n\r\n");
  EXPECT_EQ(head, "HTTP/1.1 200 Connection established\r\n\r\n");
  EXPECT_EQ(exchange(via_http, "and via http"), "and via http");

  // 19 and 12 bytes make "31". An echo returns what it got, so both directions share the total,
  // and the proxy handshakes are not part of it.
  const std::string total =
      std::to_string(std::string("hello through socks").size() + std::string("and via http").size());
  // Polled, as the counters may trail the exchanges. The counters must match in value and order,
  // and the value is a string, not a number.
  EXPECT_TRUE(testing::eventually([&] {
    return stats() == json{{"stat",
                            {{{"name", "outbound>>>proxy>>>traffic>>>downlink"}, {"value", total}},
                             {{"name", "outbound>>>proxy>>>traffic>>>uplink"}, {"value", total}}}}};
  })) << stats();
}

TEST(StandinCore, VersionAndScriptedRuns) {
  platform::prepare_process();
  EXPECT_EQ(run_standin({"version"}).out, "Xray 1.8.24 (stand-in core) linux/amd64\n");
  {
    // The child gets its environment from this process, so the variables have to be set before the
    // run and last only for this block.
    ScopedEnv out("HALVICOR_XRAY_VERSION_STDOUT", "garbage");
    ScopedEnv code("HALVICOR_XRAY_VERSION_EXIT", "2");
    auto ran = run_standin({"version"});
    EXPECT_EQ(ran.code, 2U);
    EXPECT_EQ(ran.out, "garbage");
  }
  // Nothing is expected to listen on port 1, so the query fails: exit code 1 and no output that
  // could pass for counters.
  auto unreachable = run_standin({"api", "statsquery", "--server=127.0.0.1:1"});
  EXPECT_EQ(unreachable.code, 1U);
  EXPECT_EQ(unreachable.out, "");
}

// With a rate given, traffic flows through a core the system would send
// through (the virtual adapter's or the system proxy's) with no client at all,
// and never through a measurement's core, whose figures must be its own.
TEST(StandinCore, CountsTheSystemsTrafficOnlyWhereTheSystemSendsIt) {
  platform::prepare_process();
  // Set before the cores start, because a process receives its environment at its start.
  ScopedEnv rate("HALVICOR_XRAY_SYSTEM_TRAFFIC", "40000");
  asio::io_context io;
  struct Core {
    const char* name;
    json inbound;
    bool flows;
    std::uint16_t api_port = 0;
    platform::ChildProcess process{};
  };
  // The inbound is what tells the three apart. The measurement's core has to stay last, since the
  // final check picks it as cores[2].
  Core cores[] = {
      {"virtual adapter", {{"tag", "tun"}, {"protocol", "tun"}, {"settings", {{"name", "hv-tun0"}}}}, true},
      {"system proxy", {{"tag", "http"}, {"port", free_port(io)}, {"listen", "127.0.0.1"}, {"protocol", "http"}}, true},
      {"measurement",
       {{"tag", "socks"}, {"port", free_port(io)}, {"listen", "127.0.0.1"}, {"protocol", "socks"}},
       false},
  };
  // All cores are started before any is queried, so they run side by side under the same rate.
  for (auto& core : cores) {
    core.api_port = free_port(io);
    json config = {
        {"inbounds",
         {core.inbound,
          {{"tag", "api"}, {"port", core.api_port}, {"listen", "127.0.0.1"}, {"protocol", "dokodemo-door"}}}},
        {"outbounds", json::array({{{"tag", "proxy"}, {"protocol", "vless"}}})}};
    auto started = platform::ChildProcess::start(testing::standin_xray(), {"run", "-c", "stdin:"});
    ASSERT_TRUE(started.ok()) << started.error();
    core.process = std::move(started.value());
    ASSERT_TRUE(core.process.input.write_all(config.dump()).ok());
    core.process.input.close();
  }
  const std::string down = "outbound>>>proxy>>>traffic>>>downlink";
  const std::string up = "outbound>>>proxy>>>traffic>>>uplink";
  // A counter without "value" reads as 0, while a failed query gives an empty map. That keeps "no
  // answer yet" apart from "nothing counted".
  auto counters = [&](const Core& core) {
    std::map<std::string, std::uint64_t> values;
    auto ran = run_standin({"api", "statsquery", "--server=127.0.0.1:" + std::to_string(core.api_port)});
    if (ran.code != 0) return values;
    const auto reply = json::parse(ran.out);
    for (const auto& stat : reply.at("stat")) {
      auto value = stat.contains("value") ? std::stoull(stat.at("value").get<std::string>()) : 0;
      values[stat.at("name").get<std::string>()] = value;
    }
    return values;
  };
  for (auto& core : cores) {
    SCOPED_TRACE(core.name);
    // The name alone is enough here, even at zero; growth is checked afterwards.
    ASSERT_TRUE(testing::eventually([&] { return counters(core).contains(down); })) << "the core answers";
  }
  for (auto& core : cores) {
    if (!core.flows) continue;
    SCOPED_TRACE(core.name);
    // Growing in both directions, more coming back than going out.
    std::uint64_t seen = 0;
    // The first reading above zero only sets the mark. With downlinks of 0, 500 and 900 and an
    // uplink of 100, the first two polls fail and the third passes: 900 > 500 and 0 < 100 < 900. A
    // failed query reads as 0 and starts the comparison anew.
    EXPECT_TRUE(testing::eventually([&] {
      auto now = counters(core);
      bool grew = seen != 0 && now[down] > seen && now[up] > 0 && now[up] < now[down];
      seen = now[down];
      return grew;
    }));
  }
  // The others' flows have grown meanwhile: the measurement's core counted nothing of its own accord.
  EXPECT_EQ(counters(cores[2]), (std::map<std::string, std::uint64_t>{{down, 0}, {up, 0}}));
  for (auto& core : cores) {
    (void)core.process.terminate(1);
    (void)core.process.wait();
  }
}

}  // namespace
}  // namespace halvicor
