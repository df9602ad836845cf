#include "tunnel/installer_download.hpp"

#include <gtest/gtest.h>

#include "support/installer_server.hpp"

namespace halvicor::tunnel {
namespace {

class InstallerDownloadTest : public ::testing::Test {
 protected:
  InstallerDownloadTest() { server.set_installer(std::string(3000, 'i') + "end"); }
  testing::InstallerServer server;
};

TEST_F(InstallerDownloadTest, FetchesTheWholeBodyFollowingRedirectsWithTheProgramsUserAgent) {
  for (const char* path : {"/installer.exe", "/moved"}) {
    SCOPED_TRACE(path);
    auto body = download_installer(server.url(path));
    ASSERT_TRUE(body.ok()) << body.error();
    EXPECT_EQ(body.value(), std::string(3000, 'i') + "end");
  }
  auto agents = server.user_agents();
  ASSERT_EQ(agents.size(), 3U);  // the redirect answers one request of its own
  for (const auto& agent : agents) EXPECT_EQ(agent, "Kestrune/1.2.6");
}

TEST_F(InstallerDownloadTest, EachFailureHasItsText) {
  struct Case {
    std::string url;
    std::string failure;
  };
  const Case cases[] = {
      {server.url("/missing"), "download failed (404)"},
      {server.url("/cut"), "the download was interrupted"},
      {"http://127.0.0.1:1/installer.exe", "could not reach the download server"},
      {"ftp://127.0.0.1/installer.exe", "could not reach the download server"},
      {"file:///etc/hostname", "could not reach the download server"},
      {"not an address", "could not reach the download server"},
      {"", "could not reach the download server"},
      {server.url("/to-file"), "could not reach the download server"},  // a redirect off the web is not followed
  };
  for (const auto& c : cases) {
    auto body = download_installer(c.url);
    ASSERT_FALSE(body.ok()) << c.url;
    EXPECT_EQ(body.error(), c.failure) << c.url;
  }
}

TEST_F(InstallerDownloadTest, SizeAndTimeLimitsEndTheDownloadWithTheirOwnTexts) {
  struct Case {
    const char* what;
    std::string url;
    DownloadLimits limits;
    std::string failure;
  };
  const Case cases[] = {
      {"a body past the limit",
       server.url("/installer.exe"),
       {.max_bytes = 2000},
       "the installer is larger than 2000 bytes"},
      {"an announced length past the limit",
       server.url("/slow"),
       {.max_bytes = 5000},
       "the installer is larger than 5000 bytes"},
      {"a body that takes too long",
       server.url("/slow"),
       {.total_time = std::chrono::seconds(2)},
       "the download took longer than 2 seconds"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto started = std::chrono::steady_clock::now();
    auto body = download_installer(c.url, c.limits);
    ASSERT_FALSE(body.ok());
    EXPECT_EQ(body.error(), c.failure);
    // Ended at its limit, long before the slow body would have (10,000 s); a
    // busy machine may take seconds over it, never tens.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
  }
  auto exact = download_installer(server.url("/installer.exe"), {.max_bytes = 3003});
  ASSERT_TRUE(exact.ok()) << "a body of exactly the limit is fine";
}

}  // namespace
}  // namespace halvicor::tunnel
