/*
 * Checks how web addresses from outside are read, and the shortened form of them that goes into
 * logs. read_outside_address gives back either the address unchanged together with its shown form,
 * or an error text, while address_for_log also has an answer for text the reader refuses. Where
 * the reader accepts a text, its shown form must equal the one from address_for_log.
 */
#include "facilities/outside_address.hpp"

#include <gtest/gtest.h>

#include "base/outside_text.hpp"

namespace halvicor::facilities {
namespace {

TEST(OutsideAddressTest, OnlyPlainWebAddressesWithAHostAreRead) {
  struct Case {
    std::string text;
    WebSchemes schemes;
    std::string error;  // empty: read
  };
  // The row with a zero byte passes its length by hand: 24 characters up to the slash, the zero
  // itself and 14 after it make 39. Without the length the string would end at the zero, and what
  // is left would be read without an error.
  const Case cases[] = {
      {"https://updates.example/app/1.2.7.exe", WebSchemes::https, ""},
      {"HTTPS://updates.example:8443/a%20b?sig=1#x", WebSchemes::https, ""},
      {"https://[::1]:443/x", WebSchemes::https, ""},
      {"http://dl.example/setup.exe", WebSchemes::http_or_https, ""},
      {"http://dl.example/setup.exe", WebSchemes::https, "is not https"},
      {"file:///tmp/l", WebSchemes::https, "is not https"},
      {"ftp://dl.example/setup.exe", WebSchemes::http_or_https, "is not http or https"},
      {"https://", WebSchemes::https, "is not an address"},
      {"https://updates example/app", WebSchemes::https, "is not an address"},
      {"https://[::1/app", WebSchemes::https, "is not an address"},
      {"updates.example/app", WebSchemes::https, "is not an address"},
      {"", WebSchemes::https, "is not an address"},
      {std::string("https://updates.example/\0@evil.example/", 39), WebSchemes::https, "is not an address"},
      {"https://user:pw@updates.example/app", WebSchemes::https, "carries a user name or password"},
      {"https://token@updates.example/app", WebSchemes::https, "carries a user name or password"},
      {"https://:pw@updates.example/app", WebSchemes::https, "carries a user name or password"},
      // Forms a hand-written scan misses but the download client reads as a user part.
      {"http:/user:pw@dl.example/x", WebSchemes::http_or_https, "carries a user name or password"},
      {"https:///u:p@dl.example/", WebSchemes::https, "carries a user name or password"},
      // The reader decodes a percent-encoded host: it refuses C0 controls there
      // itself, but lets DEL and the C1 controls through.
      {"https://dl%0a.example/", WebSchemes::https, "is not an address"},
      {"https://dl%1b[2J.example/", WebSchemes::https, "is not an address"},
      {"https://0x%7f.1/", WebSchemes::https, "has a control character in its host"},
      {"http://dl%c2%85.example/", WebSchemes::http_or_https, "has a control character in its host"},
      {"https://dl%c2%9b2J.example/", WebSchemes::https, "has a control character in its host"},
      // The path keeps its encoding: nothing there reaches the shown form raw.
      {"https://dl.example/%0a%7f%c2%85", WebSchemes::https, ""},
  };
  for (const auto& c : cases) {
    auto read = read_outside_address(c.text, c.schemes);
    // An address that is read counts as "", so one comparison covers both outcomes, and an error
    // text has to match in full.
    EXPECT_EQ(read.ok() ? "" : read.error(), c.error) << c.text;
    if (read.ok()) {
      // The address comes back byte for byte: capitals in the scheme, %20, the query and the
      // fragment stay as they were.
      EXPECT_EQ(read.value().url, c.text);
    }
  }
}

TEST(OutsideAddressTest, TheShownFormHasNoUserPartQueryOrFragment) {
  // The scheme need not be a web one: imap and even +x lose their user part too. A missing path is
  // shown as a slash. Text that cannot be shown as an address is replaced as a whole, so that no
  // password inside it slips through.
  const std::pair<std::string, std::string> cases[] = {
      {"https://updates.example/app/1.2.7.exe", "https://updates.example/app/1.2.7.exe"},
      {"https://user:pw@updates.example:8443/app?token=t#part", "https://updates.example:8443/app"},
      {"HTTPS://secret@updates.example", "https://updates.example/"},
      {"https:///u:p@dl.example/", "https://dl.example/"},
      {"1http://u:p@dl.example/", "1http://dl.example/"},
      {"+x://u:p@dl.example/", "+x://dl.example/"},
      {"imap://u;AUTH=secret@mail.example/", "imap://mail.example/"},
      {"https://u@v:pw@dl.example/x", "(not an address)"},
      {"user:secret@dl.example/setup.exe", "(not an address)"},
      {"https://[::1/app?token=t", "(not an address)"},
      {"https://0x%7f.1/", "(not an address)"},
      {"https://dl%c2%85.example/x?t=1", "(not an address)"},
      {"https://dl.example/%0a%7f%c2%85", "https://dl.example/%0a%7f%c2%85"},
  };
  for (const auto& [text, shown] : cases) {
    EXPECT_EQ(address_for_log(text), shown) << text;
    auto read = read_outside_address(text, WebSchemes::https);
    // The reader refuses rows with a user part, so for those only address_for_log is checked.
    if (read.ok()) {
      EXPECT_EQ(read.value().shown, shown) << text;
    }
  }
}

TEST(OutsideAddressTest, ALongAddressIsShownCut) {
  const std::string address = "https://dl.example/" + std::string(100'000, 'a');
  auto shown = address_for_log(address);
  // The address is 19 + 100,000 bytes long, and the shown form keeps the first
  // kShownOutsideTextLimit of them before the ellipsis. All of them are ASCII, so a cut at a byte
  // count cannot split a character.
  EXPECT_EQ(shown, address.substr(0, kShownOutsideTextLimit) + "…");
  auto read = read_outside_address(address, WebSchemes::https);
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(read.value().url, address) << "only the shown form is cut";
  EXPECT_EQ(read.value().shown, shown);
}

}  // namespace
}  // namespace halvicor::facilities
