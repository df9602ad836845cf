// The junk burst's pauses, noted by a pause the test passes in instead of a
// clock: they separate the packets and never follow the last one.
#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>
#include <asio/use_future.hpp>
#include <thread>

#include "probe/junk_plan.hpp"
#include "support/log_messages.hpp"

namespace halvicor::probe {
namespace {

using namespace std::chrono_literals;
using asio::ip::udp;

struct Pause {
  std::chrono::steady_clock::duration length;
  std::size_t packets_before;  // datagrams the receiver had when the pause began
};

TEST(JunkBurst, PausesSeparateThePacketsAndNoneFollowsTheLast) {
  struct Case {
    const char* name;
    JunkPlan plan;
    std::vector<std::chrono::milliseconds> pauses;
  } cases[] = {
      {"three packets, two pauses", {3, 10, 20, 400}, {400ms, 400ms}},
      {"one packet, no pause", {1, 10, 20, 1000}, {}},
      {"a long pause is capped", {2, 10, 20, 5000}, {1000ms}},
      {"no delay, no pause", {3, 10, 20, 0}, {}},
      {"no packets", {0, 10, 20, 400}, {}},
  };
  for (const auto& c : cases) {
    asio::io_context io;
    udp::socket receiver(io, udp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    UdpSocket sender(io);
    sender.open(udp::v4());
    sender.connect(receiver.local_endpoint());

    std::size_t received = 0;
    std::array<std::uint8_t, 65536> buffer{};
    auto take_arrived = [&] {
      while (receiver.available() > 0) {
        receiver.receive(asio::buffer(buffer));
        ++received;
      }
    };
    std::vector<Pause> pauses;
    JunkPause noting = [&](std::chrono::steady_clock::duration length) -> asio::awaitable<void> {
      // A pause before any packet, or two pauses in a row, would wait here for a
      // packet that was not sent; the limit only ends such a test.
      const std::size_t before = received;
      EXPECT_TRUE(testing::eventually(
          [&] {
            take_arrived();
            return received > before;
          },
          20s))
          << c.name << ": no packet before this pause";
      pauses.push_back({length, received});
      co_return;
    };
    auto done = asio::co_spawn(io, send_junk(sender, c.plan, noting), asio::use_future);
    io.run();
    done.get();

    ASSERT_TRUE(testing::eventually([&] {
      take_arrived();
      return received >= c.plan.count;
    })) << c.name;
    EXPECT_EQ(received, c.plan.count) << c.name;
    ASSERT_EQ(pauses.size(), c.pauses.size()) << c.name;
    for (std::size_t i = 0; i < pauses.size(); ++i) {
      EXPECT_EQ(pauses[i].length, c.pauses[i]) << c.name << ", pause " << i;
      EXPECT_EQ(pauses[i].packets_before, i + 1) << c.name << ", pause " << i;
    }
  }
}

}  // namespace
}  // namespace halvicor::probe
