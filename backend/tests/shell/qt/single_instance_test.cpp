#include "shell/single_instance.hpp"

#include <gtest/gtest.h>

namespace halvicor::shell {
namespace {

TEST(InstanceUserTag, KeepsSafeCharactersAndMarksEveryOtherCodePoint) {
  struct Case {
    const char16_t* user;
    const char16_t* tag;
  };
  const Case cases[] = {
      {u"alice", u"alice"},
      {u"Ali.ce-_9", u"Ali.ce-_9"},
      {u"a b/c\\d", u"a_b_c_d"},
      {u"\u0639\u0644\u06cc", u"___"},  // a Persian name: three letters
      {u"x\U0001F600y", u"x_y"},        // one code point in two UTF-16 units
      {u"a\xD800/b", u"a__b"},          // a lone surrogate, then a separator
      {u"", u""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(instance_user_tag(QString::fromUtf16(c.user)), QString::fromUtf16(c.tag))
        << QString::fromUtf16(c.user).toStdString();
  }
}

}  // namespace
}  // namespace halvicor::shell
