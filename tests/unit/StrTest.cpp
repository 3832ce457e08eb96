// Bounded string helpers: a path is never cut, a backslash never doubled.
#include <gtest/gtest.h>

#include "base/Str.h"

namespace ql {

TEST(BoundedStrings, CopyAndAppendRefuseWhatDoesNotFit) {
    char buf[8] = "x";
    EXPECT_TRUE(CopyStr(buf, sizeof buf, "1234567"));
    EXPECT_STREQ(buf, "1234567");
    EXPECT_FALSE(CopyStr(buf, sizeof buf, "12345678"));
    // A copy that does not fit returns false and leaves the buffer empty. An 8-byte buffer takes
    // at most 7 characters.
    EXPECT_STREQ(buf, "");
    EXPECT_TRUE(CopyStr(buf, sizeof buf, "abc"));
    EXPECT_FALSE(AppendStr(buf, sizeof buf, "defgh"));
    // A failed append leaves the earlier contents unchanged.
    EXPECT_STREQ(buf, "abc");
    EXPECT_TRUE(AppendStr(buf, sizeof buf, "defg"));
    EXPECT_STREQ(buf, "abcdefg");
}

TEST(OwnedString, GrowsAndAppendsFromItself) {
    Str s("ab");
    // Each append reads from the string's own buffer while it grows. Six doublings take 2
    // characters to 128.
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(s.Append(s.c_str()));
    EXPECT_EQ(s.size(), 128u);
    Str t = s;
    EXPECT_TRUE(t == s.c_str());
    // Assigns from its own tail, the last two characters.
    t.Assign(t.c_str() + 126);
    EXPECT_TRUE(t == "ab");
    Str moved(static_cast<Str&&>(t));
    EXPECT_TRUE(moved == "ab");
    EXPECT_TRUE(t.empty());
}

}  // namespace ql
