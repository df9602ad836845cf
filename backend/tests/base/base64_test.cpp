#include "base/base64.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace halvicor {
namespace {

std::string to_hex(const std::string& bytes) {
  std::string hex;
  for (unsigned char c : bytes) hex += fmt::format("{:02x}", c);
  return hex;
}

TEST(Base64, DecodesOnlyStrictStandardText) {
  struct Case {
    std::string text;
    std::optional<std::string> decoded_hex;
  } cases[] = {
      {"AAEC", "000102"},
      {"AAE=", "0001"},
      {"AA==", "00"},
      {"", ""},
      {"AAE", std::nullopt},    // padding missing
      {"AAF=", std::nullopt},   // stray bits after the last character
      {"AA=", std::nullopt},    // short padding
      {"AAEC=", std::nullopt},  // padding where none belongs
      {"AA-_", std::nullopt},   // the URL alphabet
      {" AAEC", std::nullopt},  // white space is the caller's to trim
      {"AA==AAEC", std::nullopt},
      // A byte from 0x80 up is no letter of the alphabet, whatever char's sign.
      {"AA\x80"
       "C",
       std::nullopt},
      {"AA\xff"
       "C",
       std::nullopt},
      {"AAE\xbd", std::nullopt},
  };
  for (const auto& c : cases) {
    auto decoded = decode_base64(c.text);
    ASSERT_EQ(decoded.has_value(), c.decoded_hex.has_value()) << c.text;
    if (decoded) {
      EXPECT_EQ(to_hex(*decoded), *c.decoded_hex) << c.text;
    }
  }
}

TEST(Base64, EncodesWithPaddingAndReadsItsOwnText) {
  struct Case {
    std::string bytes;
    std::string text;
  } cases[] = {
      {"", ""}, {std::string("\0", 1), "AA=="}, {"\xfb\xff", "+/8="}, {"abc", "YWJj"}, {"abcd", "YWJjZA=="},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(encode_base64(c.bytes), c.text) << c.text;
    EXPECT_EQ(decode_base64(c.text), c.bytes) << c.text;
  }
}

}  // namespace
}  // namespace halvicor
